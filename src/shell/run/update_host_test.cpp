#include "shell/run/update_host.h"

#include <gtest/gtest.h>

#include "l10n/language.h"
#include "shell/app/app_info.h"

namespace shell::run {
namespace {

TEST(UpdateReport, TheMessagesAfterAManualCheck) {
    set_app(zorvik_app_info());
    const l10n::Language before = l10n::current_language();
    l10n::set_language(l10n::Language::English);
    const ReportText up = report_text(update::CheckReport::UpToDate);
    EXPECT_EQ(up.title, std::string(app().product_name) + " is up to date");
    EXPECT_EQ(up.detail, "Version 1.2.1 is the newest one.");
    const ReportText failed = report_text(update::CheckReport::Failed);
    EXPECT_EQ(failed.title, "Couldn’t check for updates");
    EXPECT_EQ(failed.detail, "Check your internet connection and try again.");
    const ReportText none = report_text(update::CheckReport::NoFeed);
    EXPECT_EQ(none.title, "This version doesn’t check for updates.");
    EXPECT_TRUE(none.detail.empty());
    l10n::set_language(l10n::Language::Magyar);
    EXPECT_EQ(report_text(update::CheckReport::UpToDate).detail, "A(z) 1.2.1 a legújabb verzió.");
    l10n::set_language(before);
}

}  // namespace
}  // namespace shell::run
