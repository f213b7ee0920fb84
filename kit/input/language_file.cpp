#include "kit/input/language_file.h"

#include "kit/output/door.h"
#include "kit/session/session.h"

namespace kit::input {

Text LanguageFile(output::Door& door, std::string_view name) {
    const std::size_t language = door.session.drop.language < session::BoardConfig::textDirCount
                                     ? door.session.drop.language
                                     : 1;
    Text file(door.session.config.textDirs[language]);
    file.Append('\\');
    file.Append(name);
    return file;
}

}  // namespace kit::input
