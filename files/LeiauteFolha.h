#pragma once
// Layout of the payroll file ("ZEVO.RE"): 360 bytes per line, the record type in columns 1–2
// and "*" in column 360. Positions are the 1-based byte columns of the layout tables; a field
// of a line too short for it reads as what is there (possibly nothing), never beyond the line.
#include <cstddef>
#include <string_view>
#include <vector>

#include "files/TArquivo.h"

namespace quil::folha {

struct TCampoLeiaute {
    size_t pos = 0;  // first column, 1-based
    size_t tam = 0;  // width in bytes
};

inline std::string_view Le(std::string_view linha, TCampoLeiaute c) { return TArquivo::Campo(linha, c.pos, c.tam); }

inline constexpr size_t kTamanhoLinha = 360;
inline constexpr TCampoLeiaute kTipoRegistro{1, 2};
inline constexpr TCampoLeiaute kMarcaFim{360, 1};
inline constexpr char kMarca = '*';

// Record types.
inline constexpr int kResponsavel = 0;   // 00
inline constexpr int kEmpresa = 10;      // 10
inline constexpr int kTrabalhador = 40;  // 40
inline constexpr int kComplemento1 = 43;  // 43, 44, 45: balance complement kinds 1, 2, 3
inline constexpr int kComplemento3 = 45;
inline constexpr int kTrailer = 90;      // 90

// Record 00: the responsible party (first line).
namespace r00 {
inline constexpr TCampoLeiaute Brancos1{3, 51}, TipoRemessa{54, 1}, TipoInscricao{55, 1}, Inscricao{56, 14},
    Nome{70, 30}, Contato{100, 20}, Logradouro{120, 50}, Bairro{170, 20}, Cep{190, 8}, Cidade{198, 20}, Uf{218, 2},
    Telefone{220, 12}, Ddd{220, 4}, NumeroTelefone{224, 8}, Email{232, 60}, DataRecolhimento{292, 8},
    Brancos2{300, 60};
}

// Record 10: an employer.
namespace r10 {
inline constexpr TCampoLeiaute TipoInscricao{3, 1}, Inscricao{4, 14}, Zeros{18, 36}, Nome{54, 40},
    Logradouro{94, 50}, Bairro{144, 20}, Cep{164, 8}, Cidade{172, 20}, Uf{192, 2}, Telefone{194, 12}, Ddd{194, 4},
    NumeroTelefone{198, 8}, Cnae{206, 7}, Simples{213, 1}, Fpas{214, 3}, Brancos{217, 143};
}

// Record 40: a worker's link and its termination.
namespace r40 {
inline constexpr TCampoLeiaute TipoInscricao{3, 1}, Inscricao{4, 14}, TipoTomador{18, 1}, InscricaoTomador{19, 14},
    Pis{33, 11}, Admissao{44, 8}, Categoria{52, 2}, Nome{54, 70}, Ctps{124, 7}, SerieCtps{131, 5}, Sexo{136, 1},
    GrauInstrucao{137, 2}, Nascimento{139, 8}, Horas{147, 2}, Cbo{149, 6}, Opcao{155, 8}, Movimentacao{163, 2},
    DataMovimentacao{165, 8}, Saque{173, 3}, Aviso{176, 1}, InicioAviso{177, 8}, Reposicao{185, 1},
    DataDissidio{186, 8}, ValorDissidio{194, 15}, RemuneracaoAnterior{209, 15}, RemuneracaoRescisao{224, 15},
    AvisoPrevio{239, 15}, TipoPensao{254, 1}, PercentualPensao{255, 5}, ValorPensao{260, 15}, Cpf{275, 11},
    Banco{286, 3}, Agencia{289, 4}, Conta{293, 13}, Saldo{306, 15}, Brancos{321, 39};
}

// Records 43, 44, 45: balance complements of the preceding worker, fourteen pairs of
// competence (AAAAMM) and amount.
namespace r43 {
inline constexpr TCampoLeiaute TipoInscricao{3, 1}, Inscricao{4, 14}, Zero{18, 1}, Zeros{19, 14}, Pis{33, 11},
    Admissao{44, 8}, Categoria{52, 2}, Brancos{348, 12};
inline constexpr int kPares = 14;
// Pair k = 1…14.
constexpr TCampoLeiaute Competencia(int k) { return {54 + 21 * static_cast<size_t>(k - 1), 6}; }
constexpr TCampoLeiaute Valor(int k) { return {60 + 21 * static_cast<size_t>(k - 1), 15}; }
}  // namespace r43

// Record 90: the trailer (last line).
namespace r90 {
inline constexpr TCampoLeiaute Noves{3, 51}, Brancos1{54, 255}, Brancos2{309, 51};
}

// A field by name, for tools and tests that write or spoil one field of a line.
struct TCampoNomeado {
    const char* nome;
    TCampoLeiaute campo;
};
// The named fields of a record type (00, 10, 40, 43–45, 90); empty for any other type.
const std::vector<TCampoNomeado>& CamposDoRegistro(int tipo);
// The field of that name in the record type; false when there is none.
bool CampoPorNome(int tipo, std::string_view nome, TCampoLeiaute& campo);

}  // namespace quil::folha
