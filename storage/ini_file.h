#pragma once
// Reading and writing single values of an INI file, each call on its own: it
// opens, reads or updates and closes the file, and keeps nothing between calls.
// The meaning of the lines is that of IniDocument. Every update replaces the file
// in one step (see writeFileAtomically), so a failed or interrupted save leaves
// the old file whole. Many updates go into one rewrite through an Editor.

#include <cstdint>
#include <string>
#include <string_view>

#include "storage/ini_document.h"
#include "storage/write_error.h"

namespace storage {

// Typed values of one reading of an INI file, each with the default that a missing
// key (or section, or file) gives.
class IniReader {
public:
    // Values read as text keep at most this many characters.
    static constexpr std::size_t kMaxValueLength = 1023;

    IniReader() = default;  // an empty file: every read gives its default
    explicit IniReader(std::string_view bytes) : values_(IniValues::parse(bytes)) {}

    // The key's value (at most kMaxValueLength characters, UTF-8), or def.
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view def) const;
    // The value as an integer in the forms of parseInteger; def when it is missing
    // or no number, or does not fit 32 (64) bits.
    std::int32_t readInteger(std::string_view section, std::string_view key,
                             std::int32_t def) const;
    std::int64_t readInteger64(std::string_view section, std::string_view key,
                               std::int64_t def) const;
    // The value read as an integer with the default 1 or 0; true when not 0.
    bool readBool(std::string_view section, std::string_view key, bool def) const;

private:
    IniValues values_;
};

class IniFile {
public:
    explicit IniFile(std::string path) : path_(std::move(path)) {}
    const std::string& path() const noexcept { return path_; }

    // One reading of the file, for as many values as needed; when the file is
    // missing or its read is refused (see readWholeFile), every value takes its
    // default.
    IniReader read() const;

    // Each of these rewrites the file with one value set, as IniDocument::set does;
    // a missing file is created. A refused write throws WriteError with the text
    // "nach <path> kann nicht geschrieben werden" and leaves the file as it was.
    void writeString(std::string_view section, std::string_view key, std::string_view value) const;
    void writeInteger(std::string_view section, std::string_view key, std::int64_t value) const;
    void writeBool(std::string_view section, std::string_view key, bool value) const;

    // Many writes, one rewrite: reads the file once, applies every set in order and
    // writes the result at commit. The bytes written are those that the same
    // writes made one by one would leave; but all of them reach the file or none.
    class Editor {
    public:
        // Throws WriteError when the file exists but cannot be read, is no regular
        // file or is too large: rewriting it from nothing would lose what it holds.
        explicit Editor(std::string path);
        Editor& setString(std::string_view section, std::string_view key, std::string_view value);
        Editor& setInteger(std::string_view section, std::string_view key, std::int64_t value);
        Editor& setBool(std::string_view section, std::string_view key, bool value);
        // The document the sets change, for writers that fill it themselves.
        IniDocument& document() noexcept { return document_; }
        // Writes the file once, in one step; throws WriteError when refused.
        void commit() const;

    private:
        std::string path_;
        IniDocument document_;
    };

    Editor edit() const { return Editor(path_); }

private:
    std::string path_;
};

}  // namespace storage
