#pragma once
// Layout of the termination file: 500-byte Windows-1252 records 00, 10, 40, 42, 44-46, 80 and
// 90, the record number in columns 495-500, amounts in whole cents, dates DDMMAAAA (eight zeros
// when empty), texts upper-cased, cut and padded with blanks. The writers are pure functions
// over plain values; the same column table serves the reader of the guide loader.
//
// A number that does not fit its field is written whole, so the record comes out longer than
// 500 bytes and the caller refuses it (the length check) instead of sending a cut amount.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Datas.h"
#include "files/LeiauteFolha.h"  // TCampoLeiaute

namespace quil::rescisorio {

using folha::TCampoLeiaute;

inline constexpr size_t kTamanhoRegistro = 500;
inline constexpr TCampoLeiaute kTipoRegistro{1, 2};
inline constexpr TCampoLeiaute kNumeroRegistro{495, 6};
inline constexpr const char* kLinhaFim = "\r\n";

inline std::string_view Le(std::string_view linha, TCampoLeiaute c) { return folha::Le(linha, c); }

namespace r00 {
inline constexpr TCampoLeiaute Brancos1{3, 51}, TipoRemessa{54, 1}, Servico{55, 2}, CodigoServico{57, 4},
    TipoInscricao{61, 1}, Inscricao{62, 14}, Nome{76, 30}, Contato{106, 20}, Logradouro{126, 50}, Bairro{176, 20},
    Cep{196, 8}, Cidade{204, 20}, Uf{224, 2}, Ddd{226, 4}, Telefone{230, 8}, Email{238, 60}, Versao{298, 5},
    Marca0T{303, 2}, DataRecolhimento{305, 8}, Sistema{313, 6}, Geracao{319, 14}, Zeros{333, 8},
    Identificador{341, 30}, Brancos2{371, 98}, Certificado{469, 26};
}

namespace r10 {
inline constexpr TCampoLeiaute TipoInscricao{3, 1}, Inscricao{4, 14}, Zeros{18, 36}, Nome{54, 40},
    Logradouro{94, 50}, Bairro{144, 20}, Cep{164, 8}, Cidade{172, 20}, Uf{192, 2}, Ddd{194, 4}, Telefone{198, 8},
    Simples{206, 1}, Fpas{207, 3}, Cnae{210, 7}, CodigoBarras{217, 44}, Banco{261, 3}, Agencia{264, 5},
    DataQuitacao{269, 8}, DataProcessamento{277, 8}, Verificadores{285, 4}, Brancos{289, 206};
}

// Columns 1-53 of records 40, 42 and 44-46.
namespace rchave {
inline constexpr TCampoLeiaute TipoInscricao{3, 1}, Inscricao{4, 14}, TipoTomador{18, 1}, InscricaoTomador{19, 14},
    Pis{33, 11}, Admissao{44, 8}, Categoria{52, 2};
}

namespace r40 {
inline constexpr TCampoLeiaute Nome{54, 70}, Alteracao406{124, 1}, Ctps{125, 7}, SerieCtps{132, 5}, Opcao{137, 8},
    Nascimento{145, 8}, DataMovimentacao{153, 8}, Movimentacao{161, 2}, DataDissidio{163, 8}, Aviso{171, 1},
    Cbo{172, 6}, Sexo{178, 1}, GrauInstrucao{179, 2}, Horas{181, 2}, Saque{183, 3}, InicioAviso{186, 8},
    Reposicao{194, 1}, ValorDissidio{195, 15}, TipoPensao{210, 1}, PercentualPensao{211, 5}, ValorPensao{216, 15},
    Cpf{231, 11}, Banco{242, 3}, Agencia{245, 4}, Conta{249, 13}, DevidaAnterior{262, 8},
    RemuneracaoAnterior{270, 15}, DevidaRescisao{285, 8}, RemuneracaoRescisao{293, 15}, DevidaAviso{308, 8},
    AvisoPrevio{316, 15}, DevidaMulta{331, 8}, BaseMulta{339, 15}, Brancos{354, 141};
}

namespace r42 {
inline constexpr size_t kValores = 20;
// Value k = 0..19: component k / 5 (month before, termination month, notice, fine), item k % 5
// (deposit, JAM, late fine, social contribution, fine on the contribution).
constexpr TCampoLeiaute Valor(size_t k) { return {54 + 13 * k, 13}; }
inline constexpr TCampoLeiaute Brancos{314, 181};
}  // namespace r42

namespace rcomplemento {
inline constexpr int kEntradas = 21;
// Entry k = 0..20: year (4), month (2), amount (15).
constexpr TCampoLeiaute Ano(int k) { return {54 + 21 * static_cast<size_t>(k), 4}; }
constexpr TCampoLeiaute Mes(int k) { return {58 + 21 * static_cast<size_t>(k), 2}; }
constexpr TCampoLeiaute Valor(int k) { return {60 + 21 * static_cast<size_t>(k), 15}; }
}  // namespace rcomplemento

namespace r80 {
inline constexpr TCampoLeiaute TipoInscricao{3, 1}, Inscricao{4, 14}, Noves{18, 36}, Brancos{201, 294};
constexpr TCampoLeiaute Soma(int k) { return {54 + 15 * static_cast<size_t>(k), 15}; }      // k = 0..6
constexpr TCampoLeiaute Contagem(int k) { return {159 + 6 * static_cast<size_t>(k), 6}; }  // k = 0..6
}  // namespace r80

namespace r90 {
inline constexpr TCampoLeiaute Noves{3, 51}, Remuneracao{54, 17}, Deposito{71, 16}, Jam{87, 15}, Multa{102, 15},
    Contribuicao{117, 15}, MultaContribuicao{132, 15}, Brancos{189, 306};
constexpr TCampoLeiaute Contagem(int k) { return {147 + 6 * static_cast<size_t>(k), 6}; }  // k = 0..6
}  // namespace r90

// Texts are UTF-8 here; the writers convert them.
struct TDadosCabecalho {
    int TipoInscricao = 0;
    int64_t Inscricao = 0;
    std::string Nome, Contato, Logradouro, Bairro, Cep, Cidade, Uf, Ddd, Telefone, Email;
    std::string Versao;            // "2.0.4": written without dots, zero-filled to 5
    TDateTime DataRecolhimento = NullDate;
    TDateTime Geracao = NullDate;  // local time of the generation
    std::string CarimboServidor;   // the database server's time as "YYYYMMDDHHNNSSZZZ"
    std::string Certificado;       // 26 characters of the connectivity component
};

struct TDadosEmpresa {
    int TipoInscricao = 0;
    int64_t Inscricao = 0;
    std::string Nome, Logradouro, Bairro, Cep, Cidade, Uf, Ddd, Telefone, Fpas, Cnae;
    int Simples = 0;
};

struct TDadosTrabalhador {
    int TipoInscricao = 0;
    int64_t Inscricao = 0;
    int TipoTomador = 0;
    int64_t InscricaoTomador = 0;
    int64_t Pis = 0;
    TDateTime Admissao = NullDate;
    int Categoria = 0;
    std::string Nome;
    bool Alteracao406 = false;
    std::string Ctps, SerieCtps;
    TDateTime Opcao = NullDate, Nascimento = NullDate, DataMovimentacao = NullDate, DataDissidio = NullDate,
              InicioAviso = NullDate;
    std::string Movimentacao;
    int Aviso = 0;
    std::string Cbo;
    int Sexo = 0;
    int GrauInstrucao = 0;
    int Horas = 0;
    std::string Saque, Reposicao;
    int64_t ValorDissidio = 0;    // cents
    std::string TipoPensao;       // "P", "V" or "N"
    int64_t Pensao = 0;           // "P": hundredths of a percent; "V": cents
    int64_t Cpf = 0;
    std::string Banco, Agencia, Conta;
    std::array<TDateTime, 4> Devidas{NullDate, NullDate, NullDate, NullDate};  // month before, month, notice, fine
    int64_t RemuneracaoAnterior = 0, RemuneracaoRescisao = 0, AvisoPrevio = 0, BaseMulta = 0;  // cents
};

struct TComplementoRegistro {
    int Ano = 0, Mes = 0;
    int64_t Centavos = 0;
};

// Counters of an employer (record 80) or of the file (record 90). Amounts in cents.
struct TTotais {
    int64_t Deposito = 0, Jam = 0, Multa = 0, Contribuicao = 0, MultaContribuicao = 0, Remuneracao = 0,
            BaseMulta = 0;
    std::array<int, 5> Contagens{};  // records 40, 42, 44, 45, 46
    void Soma(const TTotais& t);
    bool operator==(const TTotais&) const = default;
};

std::string Registro00(const TDadosCabecalho& d, int numero);
// Columns 217-260 hold 44 "9" and 285-288 four zeros until PoeCodigoBarras.
std::string Registro10(const TDadosEmpresa& d, int numero);
void PoeCodigoBarras(std::string& registro10, std::string_view barras, std::string_view verificadores);
std::string Registro40(const TDadosTrabalhador& d, int numero);
std::string Registro42(const TDadosTrabalhador& d, const std::array<int64_t, 20>& valores, int numero);
// The records of one complement kind (record type 44, 45 or 46) of a link: 21 entries each, the
// last filled with "0"; numero is the number of the last record written and moves on.
std::vector<std::string> RegistrosComplemento(int tipoRegistro, const TDadosTrabalhador& d,
                                              const std::vector<TComplementoRegistro>& linhas, int& numero);
std::string Registro80(int tipoInscricao, int64_t inscricao, const TTotais& t, int numero);
std::string Registro90(const TTotais& t, int numero);

// The file identifier of a record 00 (columns 341-370): the server time followed by the sum
// of the bytes of columns 1-340 modulo 65536, 13 digits.
std::string IdentificadorArquivo(std::string_view registro00SemIdentificador, std::string_view carimboServidor);

// A text field: upper case, Windows-1252, control characters as blanks, cut and padded.
std::string TextoCampo(std::string_view utf8, size_t largura);
// A number zero-filled to the width; written whole (longer) when it does not fit.
std::string NumeroCampo(int64_t valor, size_t largura);
// Digits of a stored text (CEP, phone, CTPS...) zero-filled; anything else as text.
std::string DigitosCampo(std::string_view texto, size_t largura);
// DDMMAAAA, eight zeros when empty.
std::string DataCampo(TDateTime data);

// Reading back (the guide loader). A field of digits as a number (0 when blank or not digits).
int64_t LeNumero(std::string_view campo);
// DDMMAAAA (or YYYYMMDD with anoPrimeiro); NullDate for zeros, blanks or an impossible date.
TDateTime LeData(std::string_view campo, bool anoPrimeiro = false);
// The text without trailing blanks, as UTF-8.
std::string LeTexto(std::string_view campo);

}  // namespace quil::rescisorio
