/*
 * Writes and reads back the 500-byte termination records. Each RegistroNN writer starts a
 * TMontador holding 494 blanks and the record type, then sets fields through TextoCampo,
 * NumeroCampo, DigitosCampo and DataCampo, and closes the record by appending the six-digit record
 * number. Records 40, 42 and the complement records share the key columns written by Chave.
 * RegistrosComplemento spreads a list of rows over as many records as it needs and advances the
 * caller's counter, while LeNumero, LeData and LeTexto turn fields of a read record back into
 * values.
 */
#include "files/LeiauteRescisorio.h"

#include "core/CodigoPagina.h"

namespace quil::rescisorio {

namespace {

// A record under construction: 494 blanks, each field replaced by its formatted text. A text
// longer than its field (only a number that does not fit) makes the record longer.
class TMontador {
public:
    // 494 = 500 − 6: the six record-number columns are left out here and added by Fecha, so a
    // record with no overflow closes at exactly 500 bytes.
    explicit TMontador(std::string_view tipo) : r_(kTamanhoRegistro - kNumeroRegistro.tam, ' ') {
        Poe(kTipoRegistro, tipo);
    }
    void Poe(TCampoLeiaute c, std::string_view valor) {
        // deslocamento_: how far an earlier overflowing field pushed the columns after it.
        r_.replace(c.pos - 1 + deslocamento_, c.tam, valor);
        // The shift accumulates and applies to every later call, whatever its column. A 16-digit
        // amount in a 15-wide field adds 1, so every field placed after it lands one column to the
        // right and the record ends at 501 bytes.
        if (valor.size() > c.tam) deslocamento_ += valor.size() - c.tam;
    }
    void Texto(TCampoLeiaute c, std::string_view utf8) { Poe(c, TextoCampo(utf8, c.tam)); }
    void Numero(TCampoLeiaute c, int64_t v) { Poe(c, NumeroCampo(v, c.tam)); }
    void Digitos(TCampoLeiaute c, std::string_view t) { Poe(c, DigitosCampo(t, c.tam)); }
    void Data(TCampoLeiaute c, TDateTime d) { Poe(c, DataCampo(d)); }
    void Repete(TCampoLeiaute c, char ch) { Poe(c, std::string(c.tam, ch)); }
    // The record number is zero-filled to six digits, e.g. 42 becomes "000042".
    std::string Fecha(int numero) { return r_ + NumeroCampo(numero, kNumeroRegistro.tam); }
    std::string& Texto() { return r_; }

private:
    std::string r_;
    size_t deslocamento_ = 0;
};

// Columns 3–53 are written the same way in records 40, 42 and 44–46, so all the lines of one link
// carry the same key.
void Chave(TMontador& m, const TDadosTrabalhador& d) {
    m.Numero(rchave::TipoInscricao, d.TipoInscricao);
    m.Numero(rchave::Inscricao, d.Inscricao);
    m.Numero(rchave::TipoTomador, d.TipoTomador);
    m.Numero(rchave::InscricaoTomador, d.InscricaoTomador);
    m.Numero(rchave::Pis, d.Pis);
    m.Data(rchave::Admissao, d.Admissao);
    m.Numero(rchave::Categoria, d.Categoria);
}

// Empty input does not count as digits, so a field that is blank once trimmed is never read as a
// number.
bool SoDigitos(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string Aparado(std::string_view s) {
    size_t i = 0, f = s.size();
    while (i < f && s[i] == ' ') ++i;
    while (f > i && s[f - 1] == ' ') --f;
    return std::string(s.substr(i, f - i));
}

}  // namespace

void TTotais::Soma(const TTotais& t) {
    Deposito += t.Deposito;
    Jam += t.Jam;
    Multa += t.Multa;
    Contribuicao += t.Contribuicao;
    MultaContribuicao += t.MultaContribuicao;
    Remuneracao += t.Remuneracao;
    BaseMulta += t.BaseMulta;
    for (size_t i = 0; i < Contagens.size(); ++i) Contagens[i] += t.Contagens[i];
}

std::string TextoCampo(std::string_view utf8, size_t largura) {
    // Upper-casing runs on the UTF-8 text before conversion. Windows-1252 uses one byte per
    // character, so largura counts characters, and resize cuts the text or pads it with blanks: a
    // 4-character name in width 6 gets two blanks.
    std::string bytes = Utf8ParaWin1252(Maiusculas(utf8));
    // A line break or tab inside a name would split or shift the record.
    for (char& c : bytes)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    bytes.resize(largura, ' ');
    return bytes;
}

std::string NumeroCampo(int64_t valor, size_t largura) {
    // Negative amounts are never written: a minus sign would not be a digit.
    std::string s = std::to_string(valor < 0 ? -valor : valor);
    if (valor < 0) s.insert(s.begin(), '-');
    // Zeros are added only on the left, up to largura, and a longer text stays whole: 1234 in
    // width 6 gives "001234", while 1234567 gives seven digits and lengthens the record.
    if (s.size() < largura) s.insert(0, largura - s.size(), '0');
    return s;
}

std::string DigitosCampo(std::string_view texto, size_t largura) {
    const std::string t = Aparado(texto);
    // A blank value becomes all zeros, while a value with any non-digit goes in as text, cut or
    // padded with blanks.
    if (t.empty()) return std::string(largura, '0');
    if (!SoDigitos(t)) return TextoCampo(t, largura);
    // Extra digits are cut from the left and only the rightmost largura are kept, e.g. "123456789"
    // in width 4 gives "6789". Shorter values are zero-filled, so "123" in width 8 gives
    // "00000123".
    if (t.size() >= largura) return t.substr(t.size() - largura);
    return std::string(largura - t.size(), '0') + t;
}

std::string DataCampo(TDateTime data) {
    // Testing !(data > 0) rather than data <= 0 also sends a NaN to the eight zeros.
    if (!(data > 0)) return "00000000";
    return FormataDataHora("ddmmyyyy", data);
}

std::string IdentificadorArquivo(std::string_view r, std::string_view carimbo) {
    uint32_t soma = 0;
    // Only the first 340 bytes count. Their sum is at most 340 × 255 = 86,700, so it cannot
    // overflow uint32_t, and the remainder fits 13 digits, e.g. 70,000 % 65,536 = 4,464 gives
    // "0000000004464".
    for (size_t i = 0; i < 340 && i < r.size(); ++i) soma += static_cast<unsigned char>(r[i]);
    return std::string(carimbo) + NumeroCampo(soma % 65536, 13);
}

std::string Registro00(const TDadosCabecalho& d, int numero) {
    TMontador m("00");
    m.Poe(r00::TipoRemessa, "1");
    m.Poe(r00::Servico, "02");
    m.Poe(r00::CodigoServico, "FGTS");
    m.Numero(r00::TipoInscricao, d.TipoInscricao);
    m.Numero(r00::Inscricao, d.Inscricao);
    m.Texto(r00::Nome, d.Nome);
    m.Texto(r00::Contato, d.Contato);
    m.Texto(r00::Logradouro, d.Logradouro);
    m.Texto(r00::Bairro, d.Bairro);
    m.Digitos(r00::Cep, d.Cep);
    m.Texto(r00::Cidade, d.Cidade);
    m.Texto(r00::Uf, d.Uf);
    m.Digitos(r00::Ddd, d.Ddd);
    m.Digitos(r00::Telefone, d.Telefone);
    m.Texto(r00::Email, d.Email);
    std::string versao;
    for (char c : d.Versao)
        if (c != '.') versao += c;
    m.Digitos(r00::Versao, versao);
    m.Poe(r00::Marca0T, "0T");
    m.Data(r00::DataRecolhimento, d.DataRecolhimento);
    m.Poe(r00::Sistema, "QUIL01");
    m.Poe(r00::Geracao, FormataDataHora("ddmmyyyyhhnnss", d.Geracao));
    m.Repete(r00::Zeros, '0');
    // Called after every field of columns 1–340 is set (Zeros ends at 340) and before the
    // certificate, so when nothing earlier overflowed the sum covers exactly the final bytes of
    // those columns.
    m.Poe(r00::Identificador, IdentificadorArquivo(m.Texto(), d.CarimboServidor));
    // The certificate goes as the component gave it, only cut or padded.
    std::string certificado = d.Certificado;
    certificado.resize(r00::Certificado.tam, ' ');
    m.Poe(r00::Certificado, certificado);
    return m.Fecha(numero);
}

std::string Registro10(const TDadosEmpresa& d, int numero) {
    TMontador m("10");
    m.Numero(r10::TipoInscricao, d.TipoInscricao);
    m.Numero(r10::Inscricao, d.Inscricao);
    m.Repete(r10::Zeros, '0');
    m.Texto(r10::Nome, d.Nome);
    m.Texto(r10::Logradouro, d.Logradouro);
    m.Texto(r10::Bairro, d.Bairro);
    m.Digitos(r10::Cep, d.Cep);
    m.Texto(r10::Cidade, d.Cidade);
    m.Texto(r10::Uf, d.Uf);
    m.Digitos(r10::Ddd, d.Ddd);
    m.Digitos(r10::Telefone, d.Telefone);
    m.Numero(r10::Simples, d.Simples);
    m.Digitos(r10::Fpas, d.Fpas);
    m.Digitos(r10::Cnae, d.Cnae);
    // These placeholders (44 nines here, and four zeros for the verificadores) keep the record at
    // full length until PoeCodigoBarras writes the real values.
    m.Repete(r10::CodigoBarras, '9');
    m.Repete(r10::Banco, '0');
    m.Repete(r10::Agencia, '0');
    m.Repete(r10::DataQuitacao, '0');
    m.Repete(r10::DataProcessamento, '0');
    m.Repete(r10::Verificadores, '0');
    return m.Fecha(numero);
}

void PoeCodigoBarras(std::string& r, std::string_view barras, std::string_view verificadores) {
    // Verificadores first, so the barcode's own length cannot move them; a barcode of another
    // length changes the record's length, which the writer's check then refuses.
    if (r.size() < r10::Verificadores.pos - 1 + r10::Verificadores.tam) return;
    r.replace(r10::Verificadores.pos - 1, r10::Verificadores.tam, verificadores);
    r.replace(r10::CodigoBarras.pos - 1, r10::CodigoBarras.tam, barras);
}

std::string Registro40(const TDadosTrabalhador& d, int numero) {
    TMontador m("40");
    Chave(m, d);
    m.Texto(r40::Nome, d.Nome);
    m.Poe(r40::Alteracao406, d.Alteracao406 ? "S" : "N");
    m.Digitos(r40::Ctps, d.Ctps);
    m.Digitos(r40::SerieCtps, d.SerieCtps);
    m.Data(r40::Opcao, d.Opcao);
    m.Data(r40::Nascimento, d.Nascimento);
    m.Data(r40::DataMovimentacao, d.DataMovimentacao);
    m.Texto(r40::Movimentacao, d.Movimentacao);
    m.Data(r40::DataDissidio, d.DataDissidio);
    m.Numero(r40::Aviso, d.Aviso);
    m.Digitos(r40::Cbo, d.Cbo);
    m.Numero(r40::Sexo, d.Sexo);
    m.Numero(r40::GrauInstrucao, d.GrauInstrucao);
    m.Numero(r40::Horas, d.Horas);
    m.Texto(r40::Saque, d.Saque);
    m.Data(r40::InicioAviso, d.InicioAviso);
    m.Texto(r40::Reposicao, d.Reposicao);
    m.Numero(r40::ValorDissidio, d.ValorDissidio);
    // An empty pension type is written as "N". The amount goes to the percentage field only for
    // "P" and to the value field only for "V", and the other field gets zeros: "P" with 1250 gives
    // "01250" and fifteen zeros.
    const std::string tipo = d.TipoPensao.empty() ? "N" : d.TipoPensao;
    m.Texto(r40::TipoPensao, tipo);
    m.Numero(r40::PercentualPensao, tipo == "P" ? d.Pensao : 0);
    m.Numero(r40::ValorPensao, tipo == "V" ? d.Pensao : 0);
    m.Numero(r40::Cpf, d.Cpf);
    m.Digitos(r40::Banco, d.Banco);
    m.Digitos(r40::Agencia, d.Agencia);
    m.Digitos(r40::Conta, d.Conta);
    // Devidas[0..3] pair with the previous-month, termination, notice and fine amounts, each date
    // written just before its amount.
    m.Data(r40::DevidaAnterior, d.Devidas[0]);
    m.Numero(r40::RemuneracaoAnterior, d.RemuneracaoAnterior);
    m.Data(r40::DevidaRescisao, d.Devidas[1]);
    m.Numero(r40::RemuneracaoRescisao, d.RemuneracaoRescisao);
    m.Data(r40::DevidaAviso, d.Devidas[2]);
    m.Numero(r40::AvisoPrevio, d.AvisoPrevio);
    m.Data(r40::DevidaMulta, d.Devidas[3]);
    m.Numero(r40::BaseMulta, d.BaseMulta);
    return m.Fecha(numero);
}

std::string Registro42(const TDadosTrabalhador& d, const std::array<int64_t, 20>& valores, int numero) {
    TMontador m("42");
    Chave(m, d);
    // Twenty 13-wide values start at column 54, so k = 19 takes columns 301–313, just before the
    // blanks at 314.
    for (size_t k = 0; k < valores.size(); ++k) m.Numero(r42::Valor(k), valores[k]);
    return m.Fecha(numero);
}

std::vector<std::string> RegistrosComplemento(int tipoRegistro, const TDadosTrabalhador& d,
                                              const std::vector<TComplementoRegistro>& linhas, int& numero) {
    std::vector<std::string> registros;
    // No rows means no record, and numero keeps its value.
    if (linhas.empty()) return registros;
    const std::string tipo = std::to_string(tipoRegistro);
    size_t i = 0;
    // A kind with exactly 21, 42... rows ends with a record that carries no entry.
    while (true) {
        TMontador m(tipo);
        Chave(m, d);
        int k = 0;
        // i runs across all records while k restarts at 0 in each one, so rows fill records 21 at
        // a time in list order.
        for (; k < rcomplemento::kEntradas && i < linhas.size(); ++k, ++i) {
            m.Numero(rcomplemento::Ano(k), linhas[i].Ano);
            m.Numero(rcomplemento::Mes(k), linhas[i].Mes);
            m.Numero(rcomplemento::Valor(k), linhas[i].Centavos);
        }
        for (int z = k; z < rcomplemento::kEntradas; ++z) {
            m.Repete(rcomplemento::Ano(z), '0');
            m.Repete(rcomplemento::Mes(z), '0');
            m.Repete(rcomplemento::Valor(z), '0');
        }
        // The pre-increment gives the first record numero + 1 and leaves numero on the last record
        // written.
        registros.push_back(m.Fecha(++numero));
        // Only a record with fewer than 21 entries ends the loop. So 25 rows give one full record
        // plus one with 4 entries, and 21 rows give one full record plus one of all zeros.
        if (k < rcomplemento::kEntradas) break;
    }
    return registros;
}

std::string Registro80(int tipoInscricao, int64_t inscricao, const TTotais& t, int numero) {
    TMontador m("80");
    m.Numero(r80::TipoInscricao, tipoInscricao);
    m.Numero(r80::Inscricao, inscricao);
    m.Repete(r80::Noves, '9');
    const int64_t somas[7] = {t.Deposito, t.Jam, t.Multa, t.Contribuicao, t.MultaContribuicao, t.Remuneracao,
                              t.BaseMulta};
    for (int k = 0; k < 7; ++k) m.Numero(r80::Soma(k), somas[k]);
    // The layout has seven count fields but TTotais keeps five counters, so the last two are
    // always zero.
    for (int k = 0; k < 7; ++k) m.Numero(r80::Contagem(k), k < 5 ? t.Contagens[k] : 0);
    return m.Fecha(numero);
}

std::string Registro90(const TTotais& t, int numero) {
    TMontador m("90");
    m.Repete(r90::Noves, '9');
    m.Numero(r90::Remuneracao, t.Remuneracao);
    m.Numero(r90::Deposito, t.Deposito);
    m.Numero(r90::Jam, t.Jam);
    m.Numero(r90::Multa, t.Multa);
    m.Numero(r90::Contribuicao, t.Contribuicao);
    m.Numero(r90::MultaContribuicao, t.MultaContribuicao);
    for (int k = 0; k < 7; ++k) m.Numero(r90::Contagem(k), k < 5 ? t.Contagens[k] : 0);
    return m.Fecha(numero);
}

int64_t LeNumero(std::string_view campo) {
    const std::string t = Aparado(campo);
    // More than 18 digits could exceed int64_t in stoll, so such fields read as 0, like blanks and
    // non-digits; 18 nines still fit.
    if (!SoDigitos(t) || t.size() > 18) return 0;
    return std::stoll(t);
}

TDateTime LeData(std::string_view campo, bool anoPrimeiro) {
    // Exactly eight digits are required, so blanks or a short field give NullDate before any
    // parsing.
    if (campo.size() != 8 || !SoDigitos(campo)) return NullDate;
    // DDMMAAAA gives the day at offset 0, the month at 2 and the year at 4; with anoPrimeiro the
    // year is at 0, the month at 4 and the day at 6.
    const int a = anoPrimeiro ? static_cast<int>(LeNumero(campo.substr(0, 4))) : static_cast<int>(LeNumero(campo.substr(4, 4)));
    const int m = static_cast<int>(LeNumero(campo.substr(anoPrimeiro ? 4 : 2, 2)));
    const int d = static_cast<int>(LeNumero(campo.substr(anoPrimeiro ? 6 : 0, 2)));
    if (!DataValida(a, m, d)) return NullDate;
    return EncodeDate(a, m, d);
}

std::string LeTexto(std::string_view campo) {
    // Only trailing blanks are removed; leading blanks stay part of the text.
    size_t f = campo.size();
    while (f > 0 && campo[f - 1] == ' ') --f;
    return Win1252ParaUtf8(campo.substr(0, f));
}

}  // namespace quil::rescisorio
