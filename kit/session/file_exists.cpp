#include "kit/session/file_exists.h"

#include "platform/dos/dos_file.h"

namespace kit::session {

bool FileExists(const Text& name) {
    return platform::dos::FileExists(name.view());
}

}  // namespace kit::session
