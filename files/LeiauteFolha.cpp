/*
 * Maps field names to layout columns for each payroll record type, so a tool can write or spoil
 * one field by name. CamposDoRegistro keeps one static table per type, built on its first call,
 * with a single table shared by types 43, 44 and 45. CampoPorNome searches the table of a type
 * linearly. The returned references, and the name pointers inside them, stay valid for the rest of
 * the program.
 */
#include "files/LeiauteFolha.h"

#include <string>

namespace quil::folha {

namespace {

// Builds the table of record 43 from its fixed fields followed by competencia k and valor k for
// each of the 14 pairs, e.g. pair 3 sits at column 96 (6 wide) and column 102 (15 wide).
std::vector<TCampoNomeado> Complemento() {
    std::vector<TCampoNomeado> v = {{"tipo", kTipoRegistro},   {"tipoInscricao", r43::TipoInscricao},
                                    {"inscricao", r43::Inscricao}, {"zero", r43::Zero},
                                    {"zeros", r43::Zeros},     {"pis", r43::Pis},
                                    {"admissao", r43::Admissao}, {"categoria", r43::Categoria},
                                    {"brancos", r43::Brancos}, {"marca", kMarcaFim}};
    // competencia1…competencia14, valor1…valor14: names that live as long as the table.
    static std::vector<std::string> nomes;
    // Filled only once, because a second fill would reallocate the vector and leave the name
    // pointers of an already built table dangling.
    if (nomes.empty())
        for (int k = 1; k <= r43::kPares; ++k) {
            nomes.push_back("competencia" + std::to_string(k));
            nomes.push_back("valor" + std::to_string(k));
        }
    for (int k = 1; k <= r43::kPares; ++k) {
        // The names sit at 2(k−1) and 2(k−1)+1 in the order they were pushed: pair 3 takes
        // nomes[4] "competencia3" and nomes[5] "valor3".
        v.push_back({nomes[2 * (k - 1)].c_str(), r43::Competencia(k)});
        v.push_back({nomes[2 * (k - 1) + 1].c_str(), r43::Valor(k)});
    }
    return v;
}

}  // namespace

// Each table is a function-local static, initialised once under the language's rules. Overlapping
// entries are intended: in record 00, telefone (columns 220–231) covers ddd (220–223) plus
// numeroTelefone (224–231).
const std::vector<TCampoNomeado>& CamposDoRegistro(int tipo) {
    static const std::vector<TCampoNomeado> k00 = {
        {"tipo", kTipoRegistro},       {"brancos1", r00::Brancos1},   {"tipoRemessa", r00::TipoRemessa},
        {"tipoInscricao", r00::TipoInscricao}, {"inscricao", r00::Inscricao}, {"nome", r00::Nome},
        {"contato", r00::Contato},     {"logradouro", r00::Logradouro}, {"bairro", r00::Bairro},
        {"cep", r00::Cep},             {"cidade", r00::Cidade},       {"uf", r00::Uf},
        {"telefone", r00::Telefone},   {"ddd", r00::Ddd},             {"numeroTelefone", r00::NumeroTelefone},
        {"email", r00::Email},         {"dataRecolhimento", r00::DataRecolhimento},
        {"brancos2", r00::Brancos2},   {"marca", kMarcaFim}};
    static const std::vector<TCampoNomeado> k10 = {
        {"tipo", kTipoRegistro},       {"tipoInscricao", r10::TipoInscricao}, {"inscricao", r10::Inscricao},
        {"zeros", r10::Zeros},         {"nome", r10::Nome},           {"logradouro", r10::Logradouro},
        {"bairro", r10::Bairro},       {"cep", r10::Cep},             {"cidade", r10::Cidade},
        {"uf", r10::Uf},               {"telefone", r10::Telefone},   {"ddd", r10::Ddd},
        {"numeroTelefone", r10::NumeroTelefone}, {"cnae", r10::Cnae}, {"simples", r10::Simples},
        {"fpas", r10::Fpas},           {"brancos", r10::Brancos},     {"marca", kMarcaFim}};
    static const std::vector<TCampoNomeado> k40 = {
        {"tipo", kTipoRegistro},
        {"tipoInscricao", r40::TipoInscricao},
        {"inscricao", r40::Inscricao},
        {"tipoTomador", r40::TipoTomador},
        {"inscricaoTomador", r40::InscricaoTomador},
        {"pis", r40::Pis},
        {"admissao", r40::Admissao},
        {"categoria", r40::Categoria},
        {"nome", r40::Nome},
        {"ctps", r40::Ctps},
        {"serieCtps", r40::SerieCtps},
        {"sexo", r40::Sexo},
        {"grauInstrucao", r40::GrauInstrucao},
        {"nascimento", r40::Nascimento},
        {"horas", r40::Horas},
        {"cbo", r40::Cbo},
        {"opcao", r40::Opcao},
        {"movimentacao", r40::Movimentacao},
        {"dataMovimentacao", r40::DataMovimentacao},
        {"saque", r40::Saque},
        {"aviso", r40::Aviso},
        {"inicioAviso", r40::InicioAviso},
        {"reposicao", r40::Reposicao},
        {"dataDissidio", r40::DataDissidio},
        {"valorDissidio", r40::ValorDissidio},
        {"remuneracaoAnterior", r40::RemuneracaoAnterior},
        {"remuneracaoRescisao", r40::RemuneracaoRescisao},
        {"avisoPrevio", r40::AvisoPrevio},
        {"tipoPensao", r40::TipoPensao},
        {"percentualPensao", r40::PercentualPensao},
        {"valorPensao", r40::ValorPensao},
        {"cpf", r40::Cpf},
        {"banco", r40::Banco},
        {"agencia", r40::Agencia},
        {"conta", r40::Conta},
        {"saldo", r40::Saldo},
        {"brancos", r40::Brancos},
        {"marca", kMarcaFim}};
    // Built through Complemento, which runs only here, so the name pointers it stores stay fixed.
    static const std::vector<TCampoNomeado> k43 = Complemento();
    static const std::vector<TCampoNomeado> k90 = {{"tipo", kTipoRegistro},
                                                   {"noves", r90::Noves},
                                                   {"brancos1", r90::Brancos1},
                                                   {"brancos2", r90::Brancos2},
                                                   {"marca", kMarcaFim}};
    static const std::vector<TCampoNomeado> nenhum;
    // Any type other than 00, 10, 40, 43–45 and 90 gets the empty table, so every name lookup on
    // it fails.
    switch (tipo) {
    case kResponsavel: return k00;
    case kEmpresa: return k10;
    case kTrabalhador: return k40;
    case 43:
    case 44:
    case 45: return k43;
    case kTrailer: return k90;
    default: return nenhum;
    }
}

// Exact, case-sensitive comparison in table order, where the first match wins and campo is left
// untouched when none matches. For example, "valor14" on type 44 gives column 333, width 15.
bool CampoPorNome(int tipo, std::string_view nome, TCampoLeiaute& campo) {
    for (const TCampoNomeado& c : CamposDoRegistro(tipo))
        if (nome == c.nome) {
            campo = c.campo;
            return true;
        }
    return false;
}

}  // namespace quil::folha
