#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace shell {

// The application record, installed once per process before any mode does its work.
struct AppInfo {
    std::string_view code_name;
    std::string_view product_name;
    std::string_view app_id;  // reverse-domain; names the per-user data folder
    std::string_view website;
    std::string_view product_id;
    std::string_view update_product_id;  // the same value, read by the update check
    std::string_view icon_svg;
    std::string_view version;
    // Texts built at run time from stored data.
    std::function<std::string()> support_address;
    std::function<std::string()> update_feed;
};

// The record this program installs.
const AppInfo& zorvik_app_info();

// Installs the record; the first installation wins.
void set_app(const AppInfo& info);

// The installed record; asking before set_app is a programming error and stops the program.
const AppInfo& app();

}  // namespace shell
