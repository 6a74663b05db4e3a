#pragma once

// Where the files the tests need lie in this build tree. They are compiled
// into one generated source, so the test sources compile the same in every
// checkout and build folder.

namespace zolv::test_paths {

const char* sourceDir();       // the repository root
const char* engineLib();       // the engine library of this build
const char* fakeEngineLib();   // the engine stand-in for the binding's tests
const char* fakeEngineNoFreeLib();  // the same, without free_string
const char* appBin();          // the app executable of this build
const char* gameServerFixtureBin();  // the loopback game server as a process of its own

}  // namespace zolv::test_paths
