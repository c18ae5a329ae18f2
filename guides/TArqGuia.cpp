/*
 * Reads the records of a rescission-layout file into three owned objects: a responsible party, an
 * employer guide and a worker guide. LeRegistro checks a line's length and returns its record
 * type, or -1. LeCabecalho fills the responsible party, LeEmpresa fills the employer guide, and
 * LeTrabalhador and LeValores fill the worker guide. The readers depend on each other's state.
 * LeEmpresa takes its payment date from the responsible party, so the header must be read first.
 * LeTrabalhador copies the employer guide's digitable line, so the employer must be read before
 * its workers.
 */
#include "guides/TArqGuia.h"

#include "files/LeiauteRescisorio.h"
#include "guides/CodigoBarras.h"
#include "guides/TGuiaEmpresa.h"
#include "guides/TGuiaTrabalhador.h"
#include "registry/TEmpresa.h"
#include "registry/TRescisao.h"
#include "registry/TResponsavel.h"
#include "registry/TTrabalhador.h"
#include "registry/TVinculo.h"

namespace quil {

namespace rs = rescisorio;

namespace {

// Left-pads the decimal text with zeros up to the width and never truncates, e.g. 123 at width 5
// gives "00123" and 123456 at width 5 stays "123456".
std::string Numero(int64_t n, int largura) {
    std::string s = std::to_string(n);
    if (static_cast<int>(s.size()) < largura) s.insert(0, largura - s.size(), '0');
    return s;
}

// Stored numeric texts (CEP, area code, phone) without the zeros the layout put before them.
std::string SemZerosVazio(std::string_view campo) {
    // A zero field gives an empty string instead of "0", e.g. "00011" gives "11" and "00000" gives
    // "".
    const int64_t n = rs::LeNumero(campo);
    return n > 0 ? std::to_string(n) : std::string();
}

// The field holds cents, e.g. "0000012345" becomes 123.45.
double Valor(std::string_view campo) { return static_cast<double>(rs::LeNumero(campo)) / 100.0; }

}  // namespace

TArqGuia::TArqGuia(TIbxUtils& db)
    : TArquivo(db),
      responsavel_(std::make_unique<TResponsavel>(db)),
      guiaEmpresa_(std::make_unique<TGuiaEmpresa>(db)),
      guiaTrabalhador_(std::make_unique<TGuiaTrabalhador>(db)) {}

TArqGuia::~TArqGuia() = default;

// Returns the numeric record type of a valid line, or -1 after logging the inconsistency. The
// reported line number is indice + 1, so indice is zero-based.
int TArqGuia::LeRegistro(std::string_view linha, int indice) {
    size_t n = linha.size();
    while (n > 0 && linha[n - 1] == ' ') --n;
    // Trailing spaces are not counted in the length check, but message 410 reports the untrimmed
    // length together with the record-type text.
    if (n != rs::kTamanhoRegistro) {
        RegistraInconsistencia(std::to_string(linha.size()), std::string(rs::Le(linha, rs::kTipoRegistro)), indice + 1,
                               410);
        return -1;
    }
    return static_cast<int>(rs::LeNumero(rs::Le(linha, rs::kTipoRegistro)));
}

void TArqGuia::LeCabecalho(std::string_view l) {
    TResponsavel& r = *responsavel_;
    r.TipoInscricao = static_cast<int>(rs::LeNumero(rs::Le(l, rs::r00::TipoInscricao)));
    r.Inscricao = Numero(rs::LeNumero(rs::Le(l, rs::r00::Inscricao)), 14);
    std::string nome = rs::LeTexto(rs::Le(l, rs::r00::Nome));
    while (!nome.empty() && nome.front() == ' ') nome.erase(nome.begin());
    r.RazaoSocial = nome;
    r.DDD = SemZerosVazio(rs::Le(l, rs::r00::Ddd));
    r.Telefone = SemZerosVazio(rs::Le(l, rs::r00::Telefone));
    r.Email = rs::LeTexto(rs::Le(l, rs::r00::Email));
    r.Endereco().Logradouro = rs::LeTexto(rs::Le(l, rs::r00::Logradouro));
    r.Endereco().Bairro = rs::LeTexto(rs::Le(l, rs::r00::Bairro));
    r.Endereco().Cidade = rs::LeTexto(rs::Le(l, rs::r00::Cidade));
    // The CEP keeps the raw field text with its leading zeros, unlike the area code and phone,
    // which go through SemZerosVazio.
    r.Endereco().CEP = std::string(rs::Le(l, rs::r00::Cep));
    r.Endereco().UF = rs::LeTexto(rs::Le(l, rs::r00::Uf));
    r.Contato = rs::LeTexto(rs::Le(l, rs::r00::Contato));
    r.DataPagamento = rs::LeData(rs::Le(l, rs::r00::DataRecolhimento));
    r.Estado = std::string(kPapelResponsavel);
}

void TArqGuia::LeEmpresa(std::string_view l) {
    TGuiaEmpresa& g = *guiaEmpresa_;
    g.LinhaDigitavel = FormataLinhaDigitavel(rs::Le(l, rs::r10::CodigoBarras));
    TEmpresa& e = g.Empresa();
    e.TipoInscricao = static_cast<int>(rs::LeNumero(rs::Le(l, rs::r10::TipoInscricao)));
    e.Inscricao = Numero(rs::LeNumero(rs::Le(l, rs::r10::Inscricao)), 14);
    e.RazaoSocial = rs::LeTexto(rs::Le(l, rs::r10::Nome));
    e.Endereco().Logradouro = rs::LeTexto(rs::Le(l, rs::r10::Logradouro));
    e.Endereco().Bairro = rs::LeTexto(rs::Le(l, rs::r10::Bairro));
    e.Endereco().Cidade = rs::LeTexto(rs::Le(l, rs::r10::Cidade));
    e.Endereco().CEP = std::string(rs::Le(l, rs::r10::Cep));
    e.Endereco().UF = rs::LeTexto(rs::Le(l, rs::r10::Uf));
    e.DDD = SemZerosVazio(rs::Le(l, rs::r10::Ddd));
    e.Telefone = SemZerosVazio(rs::Le(l, rs::r10::Telefone));
    e.Simples = static_cast<int>(rs::LeNumero(rs::Le(l, rs::r10::Simples)));
    e.FPAS = SemZerosVazio(rs::Le(l, rs::r10::Fpas));
    e.CNAE = SemZerosVazio(rs::Le(l, rs::r10::Cnae));
    // A bank or agency of zero is stored as an empty string rather than "0".
    const int64_t banco = rs::LeNumero(rs::Le(l, rs::r10::Banco));
    const int64_t agencia = rs::LeNumero(rs::Le(l, rs::r10::Agencia));
    g.Banco = banco > 0 ? std::to_string(banco) : std::string();
    g.Agencia = agencia > 0 ? std::to_string(agencia) : std::string();
    // This date comes from the header's payment date, so it is only meaningful after LeCabecalho
    // has run.
    g.DataRecolhimento = responsavel_->DataPagamento;
    g.DataQuitacao = rs::LeData(rs::Le(l, rs::r10::DataQuitacao), true);
    g.DataProcessamento = rs::LeData(rs::Le(l, rs::r10::DataProcessamento), true);
}

void TArqGuia::LeTrabalhador(std::string_view l) {
    TGuiaTrabalhador& g = *guiaTrabalhador_;
    // Each worker guide carries the digitable line of the employer record read last before it.
    g.LinhaDigitavel = guiaEmpresa_->LinhaDigitavel;
    TTrabalhador& t = g.Trabalhador();
    TVinculo& v = g.Vinculo();
    TRescisao& r = g.Rescisao();
    // The PIS is read once. It is stored as 11-digit zero-padded text for the worker and as a
    // number in the link key, so both agree.
    const int64_t pis = rs::LeNumero(rs::Le(l, rs::rchave::Pis));
    t.Pis = Numero(pis, 11);
    t.Nome = rs::LeTexto(rs::Le(l, rs::r40::Nome));
    t.Nascimento = rs::LeData(rs::Le(l, rs::r40::Nascimento));
    const int64_t ctps = rs::LeNumero(rs::Le(l, rs::r40::Ctps));
    const int64_t serie = rs::LeNumero(rs::Le(l, rs::r40::SerieCtps));
    t.Ctps = ctps > 0 ? std::to_string(ctps) : std::string();
    t.SerieCtps = serie > 0 ? std::to_string(serie) : std::string();
    v.Chave.TipoInscricao = static_cast<int>(rs::LeNumero(rs::Le(l, rs::rchave::TipoInscricao)));
    v.Chave.Inscricao = rs::LeNumero(rs::Le(l, rs::rchave::Inscricao));
    v.Chave.Pis = pis;
    v.Chave.Categoria = static_cast<int>(rs::LeNumero(rs::Le(l, rs::rchave::Categoria)));
    v.Chave.Admissao = rs::LeData(rs::Le(l, rs::rchave::Admissao));
    v.TipoTomador = static_cast<int>(rs::LeNumero(rs::Le(l, rs::rchave::TipoTomador)));
    v.InscricaoTomador = rs::LeNumero(rs::Le(l, rs::rchave::InscricaoTomador));
    v.Opcao = rs::LeData(rs::Le(l, rs::r40::Opcao));
    v.DataMovimentacao = rs::LeData(rs::Le(l, rs::r40::DataMovimentacao));
    v.Movimentacao = rs::LeTexto(rs::Le(l, rs::r40::Movimentacao));
    v.AvisoPrevio = static_cast<int>(rs::LeNumero(rs::Le(l, rs::r40::Aviso)));
    v.InicioAviso = rs::LeData(rs::Le(l, rs::r40::InicioAviso));
    r.DataDissidio = rs::LeData(rs::Le(l, rs::r40::DataDissidio));
    r.ValorDissidio = Valor(rs::Le(l, rs::r40::ValorDissidio));
    r.RemuneracaoAnterior = Valor(rs::Le(l, rs::r40::RemuneracaoAnterior));
    r.RemuneracaoRescisao = Valor(rs::Le(l, rs::r40::RemuneracaoRescisao));
    r.AvisoPrevio = Valor(rs::Le(l, rs::r40::AvisoPrevio));
    r.TipoPensao = rs::LeTexto(rs::Le(l, rs::r40::TipoPensao));
    // The pension type chooses the field: "V" reads the value field, "P" reads the percentage
    // field, and any other type gives 0. Both fields are divided by 100 in the same way.
    r.ValorPensao = r.TipoPensao == "V"   ? Valor(rs::Le(l, rs::r40::ValorPensao))
                    : r.TipoPensao == "P" ? Valor(rs::Le(l, rs::r40::PercentualPensao))
                                          : 0;
    g.BaseMultaRescisoria = Valor(rs::Le(l, rs::r40::BaseMulta));
}

void TArqGuia::LeValores(std::string_view l) {
    TGuiaTrabalhador& g = *guiaTrabalhador_;
    TVinculo& v = g.Vinculo();
    // The taker type and registration from this record replace the ones LeTrabalhador stored for
    // the same link.
    v.TipoTomador = static_cast<int>(rs::LeNumero(rs::Le(l, rs::rchave::TipoTomador)));
    v.InscricaoTomador = rs::LeNumero(rs::Le(l, rs::rchave::InscricaoTomador));
    TRescisao& r = g.Rescisao();
    // The values come in groups of five per component, in the order deposit, Jam, fine,
    // contribution, contribution fine. For example, k = 7 goes to component 1 (7 / 5) as its fine
    // (7 % 5 = 2).
    for (size_t k = 0; k < rs::r42::kValores; ++k) {
        ComponenteRescisao& c = r.Componentes[k / 5];
        const double x = Valor(rs::Le(l, rs::r42::Valor(k)));
        switch (k % 5) {
        case 0: c.Deposito = x; break;
        case 1: c.Jam = x; break;
        case 2: c.Multa = x; break;
        case 3: c.Contribuicao = x; break;
        case 4: c.MultaContribuicao = x; break;
        }
    }
}

}  // namespace quil
