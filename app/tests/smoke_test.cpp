/*
 * Checks only that the test run has a Qt application object.
 */
#include <QCoreApplication>
#include <gtest/gtest.h>

TEST(AppSmoke, ApplicationExists) { EXPECT_NE(QCoreApplication::instance(), nullptr); }
