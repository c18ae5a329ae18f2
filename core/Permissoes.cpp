#include "core/Permissoes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace quil {

namespace fs = std::filesystem;

void CriaPastaPrivada(const std::string& pasta) {
    fs::create_directories(pasta);
    fs::permissions(pasta, fs::perms::owner_all, fs::perm_options::replace);
}

void ArquivoPrivado(const std::string& arquivo) {
    // Created with its final mode, so there is no moment when others could open it.
    const int fd = ::open(arquivo.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), arquivo);
    const int r = ::fchmod(fd, 0600);
    const int erro = errno;
    ::close(fd);
    if (r != 0) throw std::system_error(erro, std::generic_category(), arquivo);
}

}  // namespace quil
