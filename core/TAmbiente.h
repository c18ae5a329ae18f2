#pragma once
// System-wide settings of the installation. They take the place of the values the program
// would find in the machine's registry, and of the built-in database login.
//
// File: /etc/quil/quil.conf (or the path in QUIL_CONF), "chave=valor" lines, '#' comments.
//   Caminho      folder of the connectivity product (empty when missing)
//   UsuarioBanco database login user (default UMEQ_IBHK7532)
//   SenhaBanco   database login password (default kqzt7351)
// Environment variables override the file: QUIL_TEV_CAMINHO, QUIL_USUARIO_BANCO, QUIL_SENHA_BANCO.
#include <string>

namespace quil {

class TAmbiente {
public:
    static std::string ArquivoConfiguracao();
    // The value of a key, or empty when the file or the key is missing.
    static std::string LeValor(const std::string& chave);

    // Folder of the connectivity product (the registry's "Caminho"); empty when missing.
    static std::string CaminhoConectividade();
    static std::string UsuarioBanco();
    static std::string SenhaBanco();

    // The exchange folder of the connectivity library: Caminho + "/QUIL/TEMP", created when
    // missing. Empty (with codigoErro = "0227") when it cannot be had: no setting, or the
    // folder cannot be created. Never a folder at the root of the file system.
    static std::string PastaTroca(std::string& codigoErro);
};

}  // namespace quil
