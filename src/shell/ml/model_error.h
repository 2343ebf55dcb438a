#pragma once

#include <cstdint>
#include <string>

namespace shell::ml {

// The error of the model catalogue, the installed files, the downloads and the model runs.
struct ModelError {
    enum class Kind : uint8_t {
        Manifest,
        NotInstalled,
        NotForThisComputer,
        Download,
        Damaged,
        Io,
        Cancelled,
        Model,
        Input,
        Unavailable,
    };

    // What went wrong in a download, in the words the user is told (the text is for the log).
    enum class Cause : uint8_t {
        Other,
        NoConnection,  // no server could be reached
        Refused,       // the server refused: a status other than 200, an address or redirect not over HTTPS
        Cut,           // the response broke off
        Insecure,      // a server answered, but no secure connection could be made with it
        Mismatch,      // the file's size or checksum did not match the catalogue
        NotSaved,      // the file could not be written on this computer
    };

    Kind kind = Kind::Manifest;
    std::string text;  // empty for Cancelled
    Cause cause = Cause::Other;

    static ModelError of(Kind kind, std::string text) { return {kind, std::move(text), Cause::Other}; }
    static ModelError cancelled() { return {Kind::Cancelled, {}, Cause::Other}; }
    ModelError because(Cause why) && {
        cause = why;
        return std::move(*this);
    }

    // The cause only explains; two errors are the same when kind and text are.
    bool operator==(const ModelError& other) const { return kind == other.kind && text == other.text; }
};

// The fixed English display text, e.g. "the model file {} does not match its checksum".
std::string to_string(const ModelError& error);
// The kind's name and the text quoted: Manifest("model count"); Cancelled alone.
std::string debug_string(const ModelError& error);

}  // namespace shell::ml
