/*
 * Converts text and paths between the program's form and the one used in XML timeline files.
 * Writers escape text and turn paths into file URLs. On the way in, path_from_file_url decodes a
 * reference, and resolve_imported_path then settles what a relative result is relative to.
 */
#include "tavel_app/interchange/timeline/xml_text.h"

#include "common/utf8.h"

namespace tavel_app::interchange::timeline {
namespace {

// Gives 0 to 15, or -1 for a character that is no hex digit, which lets the decoder leave a
// malformed escape as it is.
int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Any backslash is enough, as is a letter and colon in front, so "C:a.mov" counts too.
bool is_windows_path(std::string_view p) {
    if (p.find('\\') != std::string_view::npos)
        return true;
    return p.size() >= 2 && p[1] == ':' && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
}

}  // namespace

std::string escape_xml_text(std::string_view text) {
    std::string out;
    if (text.empty())
        return out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '"': out += "&quot;"; break;
            case '&': out += "&amp;"; break;
            case '\'': out += "&apos;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '\t':
            case '\n': out.push_back(c); break;
            default:
                // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is
                // signed and would be dropped.
                if (static_cast<unsigned char>(c) >= 0x20)
                    out.push_back(c);
        }
    }
    return out;
}

std::string path_to_file_url(const std::filesystem::path& path) {
    // Invalid UTF-8 is replaced before encoding, so the escapes in the URL always spell valid
    // UTF-8.
    std::string text = common::utf8_lossy(path.native());
    for (char& c : text) {
        if (c == '\\')
            c = '/';
    }
    std::string url = "file://";
    if (text.empty() || text.front() != '/')
        url.push_back('/');
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '.' || c == '/' || c == ':' || c == '_' || c == '~';
        if (plain) {
            url.push_back(ch);
        } else {
            url.push_back('%');
            // The high four bits come first: 0xC3 gives 12 and 3, written "%C3".
            url.push_back(kHex[c >> 4]);
            url.push_back(kHex[c & 15]);
        }
    }
    return url;
}

std::filesystem::path path_from_file_url(std::string_view text) {
    if (!text.starts_with("file://"))
        return std::filesystem::path(std::string(text));
    std::string_view rest = text.starts_with("file://localhost") ? text.substr(16) : text.substr(7);
    std::string decoded;
    decoded.reserve(rest.size());
    for (size_t i = 0; i < rest.size(); ++i) {
        // Two more characters must follow the "%"; in "/a%4" only one does, so the "%" is copied
        // as it stands.
        if (rest[i] == '%' && i + 2 < rest.size()) {
            int hi = hex_value(rest[i + 1]);
            int lo = hex_value(rest[i + 2]);
            if (hi >= 0 && lo >= 0) {
                decoded.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        decoded.push_back(rest[i]);
    }
    // Repair has to follow decoding, since an escape such as %FF can produce a byte that is not
    // valid UTF-8.
    std::string path = common::utf8_lossy(decoded);
    if (path.size() >= 3 && path[0] == '/' && path[2] == ':')
        path.erase(0, 1);
    return std::filesystem::path(path);
}

std::string file_stem_text(const std::filesystem::path& path) {
    std::string name = common::utf8_lossy(path.filename().native());
    if (name == "." || name == "..")
        return {};
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return name;
    return name.substr(0, dot);
}

std::filesystem::path resolve_imported_path(const std::filesystem::path& path, const std::filesystem::path& folder) {
    // The empty path is returned first because joining it would yield the folder itself.
    if (path.empty() || path.is_absolute() || is_windows_path(path.native()))
        return path;
    return (folder / path).lexically_normal();
}

}  // namespace tavel_app::interchange::timeline
