/*
 * Values are read from one parsed reading of the file and written through an Editor, which loads
 * the file, changes its document in memory and replaces the file at commit. Each one-value write
 * is an Editor used for a single set, so it reads and rewrites the whole file. The two sides
 * differ on a file that exists but cannot be read: read() falls back to defaults, while an Editor
 * refuses to start.
 */
#include "storage/ini_file.h"

#include <optional>

#include "storage/atomic_file.h"
#include "storage/number_forms.h"
#include "storage/text_codec.h"

namespace storage {

WriteError iniWriteError(const std::string& path, const std::string& cause) {
    return WriteError("nach " + path + " kann nicht geschrieben werden", path, cause);
}

std::string IniReader::readString(std::string_view section, std::string_view key,
                                  std::string_view def) const {
    // The limit cuts def as well, so a longer default comes back shortened.
    return firstCharacters(values_.find(section, key).value_or(def), kMaxValueLength);
}

std::int64_t IniReader::readInteger64(std::string_view section, std::string_view key,
                                      std::int64_t def) const {
    const auto text = values_.find(section, key);
    if (!text) return def;
    return parseInteger(*text, 64).value_or(def);
}

std::int32_t IniReader::readInteger(std::string_view section, std::string_view key,
                                    std::int32_t def) const {
    const auto text = values_.find(section, key);
    if (!text) return def;
    // At width 32 a parsed number already fits, and def is only widened and narrowed again, so the
    // cast loses nothing.
    return static_cast<std::int32_t>(parseInteger(*text, 32).value_or(def));
}

bool IniReader::readBool(std::string_view section, std::string_view key, bool def) const {
    // Text such as "true" is no number and gives def; "2" and "-1" both count as true.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

IniReader IniFile::read() const {
    const FileContent file = readWholeFile(path_);
    return file.status == ReadStatus::Read ? IniReader(file.bytes) : IniReader();
}

void IniFile::writeString(std::string_view section, std::string_view key,
                          std::string_view value) const {
    // The temporary Editor lives until the end of the statement, so the reference that setString
    // returns is still valid for commit.
    Editor(path_).setString(section, key, value).commit();
}

void IniFile::writeInteger(std::string_view section, std::string_view key,
                           std::int64_t value) const {
    Editor(path_).setInteger(section, key, value).commit();
}

void IniFile::writeBool(std::string_view section, std::string_view key, bool value) const {
    Editor(path_).setBool(section, key, value).commit();
}

IniFile::Editor::Editor(std::string path) : path_(std::move(path)) {
    const FileContent file = readWholeFile(path_);
    if (file.status != ReadStatus::Read && file.status != ReadStatus::Missing)
        throw iniWriteError(path_, file.status == ReadStatus::TooLarge ? "it is too large to be "
                                                                         "a settings file"
                                   : file.status == ReadStatus::NotRegular
                                       ? "it is no regular file"
                                       : "it cannot be read, so its other lines could not be kept");
    document_ = IniDocument::parse(file.bytes);
}

IniFile::Editor& IniFile::Editor::setString(std::string_view section, std::string_view key,
                                            std::string_view value) {
    document_.set(section, key, value);
    return *this;
}

IniFile::Editor& IniFile::Editor::setInteger(std::string_view section, std::string_view key,
                                             std::int64_t value) {
    // Decimal text is a form parseInteger accepts, so readInteger64 returns the same value;
    // readInteger gives its default for one beyond 32 bits, such as 3000000000.
    return setString(section, key, std::to_string(value));
}

IniFile::Editor& IniFile::Editor::setBool(std::string_view section, std::string_view key,
                                          bool value) {
    return setString(section, key, value ? "1" : "0");
}

void IniFile::Editor::commit() const {
    // Nothing reaches the file before this call; an Editor dropped without it leaves the file
    // untouched.
    if (const WriteOutcome written = writeFileAtomically(path_, document_.serialize()); !written)
        throw iniWriteError(path_, written.failure);
}

}  // namespace storage
