// The account pages: sign-in and onboarding.

#include "page_shot_pages.h"

namespace zolv {

void addAuthPages(std::vector<PageShotEntry>& entries) { (void)entries; }

}  // namespace zolv
