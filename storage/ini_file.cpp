#include "storage/ini_file.h"

#include <optional>

#include "storage/atomic_file.h"
#include "storage/number_forms.h"

namespace storage {

WriteError iniWriteError(const std::string& path) {
    return WriteError("nach " + path + " kann nicht geschrieben werden");
}

namespace {

std::optional<std::string> lookUp(const std::string& path, std::string_view section,
                                  std::string_view key) {
    const FileContent file = readWholeFile(path);
    if (file.status != ReadStatus::Read) return std::nullopt;
    return IniDocument::find(file.bytes, section, key);
}

// The first `count` characters of UTF-8 text.
std::string firstCharacters(std::string text, std::size_t count) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool startsCharacter = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        if (startsCharacter && characters++ == count) {
            text.resize(i);
            break;
        }
    }
    return text;
}

std::int64_t readNumber(const std::string& path, std::string_view section, std::string_view key,
                        std::int64_t def, int bits) {
    const auto text = lookUp(path, section, key);
    if (!text) return def;
    return parseInteger(*text, bits).value_or(def);
}

}  // namespace

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view def) const {
    const auto text = lookUp(path_, section, key);
    return firstCharacters(text ? *text : std::string(def), kMaxValueLength);
}

std::int32_t IniFile::readInteger(std::string_view section, std::string_view key,
                                  std::int32_t def) const {
    return static_cast<std::int32_t>(readNumber(path_, section, key, def, 32));
}

std::int64_t IniFile::readInteger64(std::string_view section, std::string_view key,
                                    std::int64_t def) const {
    return readNumber(path_, section, key, def, 64);
}

bool IniFile::readBool(std::string_view section, std::string_view key, bool def) const {
    return readInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::writeString(std::string_view section, std::string_view key,
                          std::string_view value) const {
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
    if (file.status == ReadStatus::Failed) throw iniWriteError(path_);
    document_ = IniDocument::parse(file.bytes);
}

IniFile::Editor& IniFile::Editor::setString(std::string_view section, std::string_view key,
                                            std::string_view value) {
    document_.set(section, key, value);
    return *this;
}

IniFile::Editor& IniFile::Editor::setInteger(std::string_view section, std::string_view key,
                                             std::int64_t value) {
    return setString(section, key, std::to_string(value));
}

IniFile::Editor& IniFile::Editor::setBool(std::string_view section, std::string_view key,
                                          bool value) {
    return setString(section, key, value ? "1" : "0");
}

void IniFile::Editor::commit() const {
    if (!writeFileAtomically(path_, document_.serialize())) throw iniWriteError(path_);
}

}  // namespace storage
