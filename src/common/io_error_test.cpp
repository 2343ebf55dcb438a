/*
 * Checks that a system error's text joins the message with its errno value, and that an "other"
 * error shows only its given text.
 */
#include "common/io_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace common {
namespace {

TEST(IoError, TextsOfOsAndOtherErrors) {
    EXPECT_EQ(to_string(IoError::from_errno(ENOENT)), "No such file or directory (os error 2)");
    EXPECT_EQ(IoError::from_errno(ENOENT).code, ENOENT);
    EXPECT_EQ(to_string(IoError::other("damaged media data: x")), "damaged media data: x");
}

}  // namespace
}  // namespace common
