/*
 * Reduces an OpenError, which has seven kinds, to an OpenFailure with the five outcomes a user is
 * told apart, and turns both into text. from_open_error is the one-way step: what it drops is gone
 * from the result, so it logs the refusals that share the Damaged outcome. project_open_error_text
 * then takes its wording from the l10n catalogue in the interface language, while the debug_string
 * overloads give quoted, untranslated forms.
 */
#include "document/package/open_failure.h"

#include <cerrno>

#include <fmt/format.h>

#include "common/quote.h"
#include "l10n/catalogue.h"
#include "l10n/placeholders.h"
#include "logging/log.h"
#include "document/package/log.h"

namespace document::package {
namespace {

// Code 0 marks an error that carries only a text, so it takes the Custom form with no number; the
// doubled braces are fmt's escape for literal ones.
std::string io_debug(const common::IoError& error) {
    if (error.code == 0)
        return fmt::format("Custom {{ message: {} }}", common::quote_debug(error.text));
    return fmt::format("Os {{ code: {}, message: {} }}", error.code, common::quote_debug(error.text));
}

// Visitor for std::visit with one overload for each alternative and no catch-all: a new
// alternative in OpenError::value does not compile here until it gets its form.
struct Debug {
    std::string operator()(const OpenError::Io& e) const { return fmt::format("Io({})", io_debug(e.error)); }
    std::string operator()(const OpenError::NotAContainer&) const { return "NotAContainer"; }
    std::string operator()(const OpenError::WrongFormat& e) const {
        return fmt::format("WrongFormat {{ found: {}, expected: {} }}", common::quote_debug(e.found),
                           common::quote_debug(e.expected));
    }
    std::string operator()(const OpenError::TooNew& e) const {
        return fmt::format("TooNew {{ needs: {} }}", e.needs);
    }
    std::string operator()(const OpenError::Damaged& e) const {
        return fmt::format("Damaged({})", common::quote_debug(e.text));
    }
    std::string operator()(const OpenError::Limit& e) const {
        return fmt::format("Limit({})", common::quote_debug(e.text));
    }
    std::string operator()(const OpenError::Migration& e) const {
        return fmt::format("Migration {{ from: {}, message: {} }}", e.from, common::quote_debug(e.message));
    }
};

}  // namespace

OpenFailure OpenFailure::from_open_error(const OpenError& error) {
    switch (error.kind()) {
        case OpenError::Kind::Io:
        {
            // Relies on kind() agreeing with the alternative held in value; std::get throws
            // std::bad_variant_access otherwise. Text and code both go on, since one message shows
            // the text and the other picks its reason by the code.
            const common::IoError& io = std::get<OpenError::Io>(error.value).error;
            return unreadable(common::to_string(io), io.code);
        }
        case OpenError::Kind::WrongFormat:
            return other_app();
        case OpenError::Kind::TooNew:
            return newer();
        case OpenError::Kind::Limit:
            return too_large();
        // These three leave the switch to share one user message, so the record below is what
        // still tells them apart. The other kinds return earlier and log nothing here.
        case OpenError::Kind::NotAContainer:
        case OpenError::Kind::Damaged:
        case OpenError::Kind::Migration:
            break;
    }
    logging::log(logging::Level::Info, kLogTarget, "a project was refused: {}", to_string(error));
    return damaged();
}

std::string debug_string(const OpenFailure& failure) {
    switch (failure.kind) {
        case OpenFailure::Kind::Damaged:
            return "Damaged";
        case OpenFailure::Kind::Newer:
            return "Newer";
        case OpenFailure::Kind::OtherApp:
            return "OtherApp";
        case OpenFailure::Kind::TooLarge:
            return "TooLarge";
        case OpenFailure::Kind::Unreadable:
            return fmt::format("Unreadable({})", common::quote_debug(failure.text));
    }
    // Reached only when kind holds a value outside the enumerators, since each case above returns.
    return "Damaged";
}

std::string debug_string(const OpenError& error) {
    return std::visit(Debug{}, error.value);
}

std::string project_open_error_text(const OpenFailure& failure) {
    using l10n::EditorText;
    switch (failure.kind) {
        case OpenFailure::Kind::Damaged:
            return std::string(l10n::text(EditorText::ProjectCannotBeOpened));
        case OpenFailure::Kind::Newer:
            return std::string(l10n::text(EditorText::ProjectIsNewer));
        case OpenFailure::Kind::OtherApp:
            return std::string(l10n::text(EditorText::ProjectOfOtherApp));
        case OpenFailure::Kind::TooLarge:
            return std::string(l10n::text(EditorText::ProjectTooLarge));
        case OpenFailure::Kind::Unreadable:
            return fmt::format("{} ({})", l10n::text(EditorText::ProjectCannotBeOpened), failure.text);
    }
    return std::string(l10n::text(EditorText::ProjectCannotBeOpened));
}

// Code 0, an error with only a text, matches no case and gets the general reason, as EIO does.
std::string_view file_unreadable_reason(int code) {
    using l10n::EditorText;
    switch (code) {
        case ENOENT:
        case ENOTDIR: return l10n::text(EditorText::ReasonNotThere);
        case EACCES:
        case EPERM: return l10n::text(EditorText::ReasonNoPermission);
        default: return l10n::text(EditorText::ReasonCannotRead);
    }
}

std::string project_open_error_text(const OpenFailure& failure, std::string_view file_name) {
    using l10n::EditorText;
    std::string_view reason;
    switch (failure.kind) {
        case OpenFailure::Kind::Damaged: reason = l10n::text(EditorText::ReasonDamaged); break;
        case OpenFailure::Kind::Newer: reason = l10n::text(EditorText::ReasonNewer); break;
        case OpenFailure::Kind::OtherApp: reason = l10n::text(EditorText::ReasonOtherApp); break;
        case OpenFailure::Kind::TooLarge: reason = l10n::text(EditorText::ReasonTooLarge); break;
        // Only the code decides here; failure.text stays out of the named message.
        case OpenFailure::Kind::Unreadable: reason = file_unreadable_reason(failure.code); break;
    }
    // The placeholders are named, so each language's sentence can put the file name and the reason
    // in its own order.
    return l10n::fill_placeholders(l10n::text(EditorText::NamedCannotBeOpened), {{"name", file_name}, {"reason", reason}});
}

}  // namespace document::package
