/*
 * Drives the establishment registration screen for one of two roles. The constructor creates
 * either a TResponsavel or a TEmpresa and picks the message prefix, and Objeto gives shared code
 * their common base. Screen values in Valores reach the object through CopiaParaObjeto, which
 * Valida calls, and come back through MostraObjeto after loads. Modo moves between viewing,
 * including and altering: loads and successful saves or deletes return to viewing, and Salva does
 * nothing unless editing. Results carry the prefixed message code and the field to focus.
 */
#include "registry/TFormEstabelecimento.h"

#include <functional>
#include <vector>

#include "core/Formatacao.h"
#include "core/TMensagens.h"
#include "core/Validacao.h"

namespace quil {

namespace {

// A result set must exist before its emptiness can be asked.
bool TemLinha(TNegocio& n) { return n.TemConjunto() && !n.Conjunto().IsEmpty(); }

// A text of digits read as a number; 0 when it is empty or not a number.
int64_t Numero(const std::string& texto) {
    const std::string_view t = Apara(texto);
    // The 18-digit cap keeps the value within int64 range. For example "  0042 " gives 42, while
    // "12a" and a 19-digit text give 0.
    if (t.empty() || t.size() > 18 || !SoDigitos(t)) return 0;
    return ParaInteiro64(t);
}

std::string ComZeros(int64_t n, int largura) { return PreencheCom(std::to_string(n), '0', largura, true); }

}  // namespace

// ComPrefixo prepends "00" to every code on the responsible-party form and "10" on the employer
// form.
TFormEstabelecimento::TFormEstabelecimento(TIbxUtils& db, PapelCadastro papel) : db_(db), papel_(papel) {
    if (papel_ == PapelCadastro::Responsavel) {
        responsavel_ = std::make_unique<TResponsavel>(db_);
        Prefixo = "00";
    } else {
        empresa_ = std::make_unique<TEmpresa>(db_);
        Prefixo = "10";
    }
}

TFormEstabelecimento::~TFormEstabelecimento() = default;

// The constructor sets exactly one of the two pointers, so one of them is always present here.
TEstabelecimento& TFormEstabelecimento::Objeto() {
    if (responsavel_) return *responsavel_;
    return *empresa_;
}

void TFormEstabelecimento::DefineTabelas(const TTabelasReferencia* tabelas) {
    tabelas_ = tabelas;
    Objeto().DefineTabelas(tabelas);
}

std::string TFormEstabelecimento::ComPrefixo(const std::string& codigo) const { return CodigoComPrefixo(Prefixo, codigo); }

TResultadoCadastro TFormEstabelecimento::Falha(const std::string& codigo, CampoCadastro foco) const {
    TResultadoCadastro r;
    r.codigo = ComPrefixo(codigo);
    r.foco = foco;
    return r;
}

// ------------------------------------------------------------------ loading

bool TFormEstabelecimento::CarregaResponsavel() {
    // On the employer form this returns false but still refreshes the screen and switches to
    // viewing.
    const bool ok = responsavel_ ? responsavel_->CarregaResponsavel() : false;
    MostraObjeto();
    Modo = mcVisualizacao;
    return ok;
}

bool TFormEstabelecimento::CarregaEmpresa(int tipo, int64_t numero) {
    const bool ok = empresa_ ? empresa_->CarregaEmpresa(tipo, numero) : false;
    MostraObjeto();
    Modo = mcVisualizacao;
    return ok;
}

void TFormEstabelecimento::MostraObjeto() {
    TEstabelecimento& o = Objeto();
    TValoresCadastro v;
    // Type and number are shown only when the number is positive; a type other than 1 or 2 is
    // shown as 0.
    const bool tem = o.NumeroInscricao() > 0;
    if (tem) {
        v.Tipo = o.TipoInscricao == 1 || o.TipoInscricao == 2 ? o.TipoInscricao : 0;
        v.Inscricao = o.InscricaoFormatada();
    }
    v.Razao = o.RazaoSocial;
    v.DDD = o.DDD;
    v.Telefone = o.Telefone;
    TEndereco& e = o.Endereco();
    v.Logradouro = e.Logradouro;
    v.Bairro = e.Bairro;
    v.Cidade = e.Cidade;
    v.CEP = CompletaCEP(e.CEP);
    // A CEP that is empty or zero, for example "" or "00000000", shows as an empty box.
    if (Numero(v.CEP) < 1) v.CEP.clear();
    v.UF = e.UF;
    if (responsavel_) {
        v.Contato = o.Contato;
        v.Email = o.Email;
    } else {
        // A code of 0 is no code: the box stays empty rather than showing "0000000".
        const int64_t cnae = Numero(empresa_->CNAE);
        v.CNAE = cnae > 0 ? ComZeros(cnae, 7) : std::string();
        v.FPAS = std::string(Apara(empresa_->FPAS));
        v.Simples = empresa_->Simples;
    }
    // The whole Valores is replaced, so the fields of the other role stay at their defaults.
    Valores = v;
}

// ------------------------------------------------------------------ modes

void TFormEstabelecimento::IniciaInclusao() {
    Valores = TValoresCadastro{};
    Modo = mcInclusao;
}

void TFormEstabelecimento::IniciaAlteracao() { Modo = mcAlteracao; }

bool TFormEstabelecimento::InscricaoEditavel() const {
    if (!Editando()) return false;
    // While editing, the responsible party's key is always editable; the employer's key is
    // editable only when including.
    return papel_ == PapelCadastro::Responsavel || Modo == mcInclusao;
}

CampoCadastro TFormEstabelecimento::FocoInicial() const {
    if (!Editando()) return CampoCadastro::Nenhum;
    return InscricaoEditavel() ? CampoCadastro::Tipo : CampoCadastro::Razao;
}

// ------------------------------------------------------------------ field completion

std::string TFormEstabelecimento::CompletaInscricao(int tipo, const std::string& texto) {
    const int digitos = DigitosInscricao(tipo);
    const std::string d = Digitos(texto);
    const int64_t n = Numero(d);
    // The bare digits are returned unchanged when they parse to 0, when the type has no digit
    // count, or when they are longer than that count; otherwise they are filled with '0' to the
    // type's width.
    if (n == 0 || digitos == 0 || static_cast<int>(d.size()) > digitos) return d;
    return ComZeros(n, digitos);
}

std::string TFormEstabelecimento::CompletaCEP(const std::string& texto) {
    const std::string d = Digitos(texto);
    const int64_t n = Numero(d);
    // For example, a CEP of more than 8 digits, or one that reads as zero, comes back as typed
    // digits without filling.
    if (n < 1 || d.size() > 8) return d;
    return ComZeros(n, 8);
}

std::string TFormEstabelecimento::CompletaDDD(const std::string& texto) {
    const std::string_view t = Apara(texto);
    // Anything that is not 1 to 4 digits, including an empty box, becomes "0000".
    if (t.empty() || t.size() > 4 || !SoDigitos(t)) return std::string(4, '0');
    return ComZeros(ParaInteiro64(t), 4);
}

bool TFormEstabelecimento::BuscaInscricao() {
    const int64_t n = Numero(Valores.Inscricao);
    if (!responsavel_ || Valores.Tipo == 0 || n == 0) return false;
    // A load failure or a missing row returns false and leaves the screen untouched.
    if (!responsavel_->Carrega(Valores.Tipo, n) || !TemLinha(*responsavel_)) return false;
    MostraObjeto();
    return true;
}

SituacaoInscricao TFormEstabelecimento::VerificaInscricao(bool preenche, std::string& codigo) {
    codigo.clear();
    const int64_t n = Numero(Valores.Inscricao);
    // Employer form only. With no type or no positive number, nothing is checked and the
    // registration is reported as free.
    if (!empresa_ || Valores.Tipo == 0 || n <= 0) return SituacaoInscricao::Livre;
    TEstabelecimento achado(db_);
    if (!achado.Carrega(Valores.Tipo, n)) {
        // The key cannot be checked: the save will meet the same failure and report it.
        return SituacaoInscricao::Livre;
    }
    if (!TemLinha(achado) || achado.TipoInscricao != Valores.Tipo) return SituacaoInscricao::Livre;
    const std::string papel(Apara(achado.Estado));
    if (papel == kPapelResponsavel) {
        // The row exists only as a responsible party, so the form switches to including even if it
        // was altering, and Salva then takes the IncluiEmpresa path.
        Modo = mcInclusao;
        if (preenche) {
            TEmpresa& e = *empresa_;
            e.TipoInscricao = achado.TipoInscricao;
            e.Inscricao = achado.Inscricao;
            e.RazaoSocial = achado.RazaoSocial;
            e.Telefone = achado.Telefone;
            e.DDD = achado.DDD;
            e.Endereco().Logradouro = achado.Endereco().Logradouro;
            e.Endereco().Bairro = achado.Endereco().Bairro;
            e.Endereco().Cidade = achado.Endereco().Cidade;
            e.Endereco().CEP = achado.Endereco().CEP;
            e.Endereco().UF = achado.Endereco().UF;
            // The employer-only columns are reset, since the copied row supplied none of them.
            e.Simples = 0;
            e.CNAE.clear();
            e.FPAS.clear();
            MostraObjeto();
        }
        return SituacaoInscricao::Responsavel;
    }
    if (papel == kPapelEmpregador || papel == kPapelAmbos) {
        codigo = ComPrefixo("0207");
        // The typed number is cleared so the user must enter another one.
        Valores.Inscricao.clear();
        return SituacaoInscricao::Ocupada;
    }
    return SituacaoInscricao::Livre;
}

// ------------------------------------------------------------------ checks

void TFormEstabelecimento::CopiaParaObjeto() {
    TEstabelecimento& o = Objeto();
    const TValoresCadastro& v = Valores;
    o.TipoInscricao = v.Tipo;
    // The registration number and the CEP are stored as digits only, and the UF is trimmed.
    o.Inscricao = Digitos(v.Inscricao);
    o.RazaoSocial = v.Razao;
    o.DDD = v.DDD;
    o.Telefone = v.Telefone;
    TEndereco& e = o.Endereco();
    e.Logradouro = v.Logradouro;
    e.Bairro = v.Bairro;
    e.CEP = Digitos(v.CEP);
    e.Cidade = v.Cidade;
    e.UF = std::string(Apara(v.UF));
    if (responsavel_) {
        o.Contato = v.Contato;
        o.Email = v.Email;
    } else {
        empresa_->Simples = v.Simples;
        empresa_->CNAE = v.CNAE;
        empresa_->FPAS = v.FPAS;
    }
}

TResultadoCadastro TFormEstabelecimento::Valida() {
    using C = CampoCadastro;
    // The screen values are copied into the object first, so each rule checks what is on the
    // screen.
    CopiaParaObjeto();
    TEstabelecimento& o = Objeto();
    TEndereco& e = o.Endereco();
    // Each rule with the field it sends the user back to, in the screen's order.
    struct Regra {
        std::function<bool()> passa;
        TNegocio* dono;
        C foco;
    };
    std::vector<Regra> regras = {
        {[&] { return o.ValidaTipoInscricao(); }, &o, C::Tipo},
        {[&] { return o.ValidaInscricao(); }, &o, C::Inscricao},
        {[&] { return o.ValidaRazaoSocial(true); }, &o, C::Razao},
    };
    if (responsavel_) {
        TResponsavel& r = *responsavel_;
        regras.insert(regras.end(), {
            {[&] { return r.ValidaContato(); }, &o, C::Contato},
            {[&] { return o.ValidaDDD(); }, &o, C::DDD},
            {[&] { return o.ValidaTelefone(); }, &o, C::Telefone},
            {[&] { return o.ValidaEmail(); }, &o, C::Email},
            {[&] { return e.ValidaLogradouro(); }, &e, C::Logradouro},
            {[&] { return e.ValidaBairro(); }, &e, C::Bairro},
            {[&] { return e.ValidaCidade(); }, &e, C::Cidade},
            {[&] { return e.ValidaCEP(); }, &e, C::CEP},
            {[&] { return e.ValidaUF(); }, &e, C::UF},
        });
    } else {
        TEmpresa& m = *empresa_;
        regras.insert(regras.end(), {
            {[&] { return e.ValidaLogradouro(); }, &e, C::Logradouro},
            {[&] { return e.ValidaBairro(); }, &e, C::Bairro},
            {[&] { return e.ValidaCidade(); }, &e, C::Cidade},
            {[&] { return e.ValidaCEP(); }, &e, C::CEP},
            {[&] { return e.ValidaUF(); }, &e, C::UF},
            {[&] { return o.ValidaDDD(); }, &o, C::DDD},
            {[&] { return o.ValidaTelefone(); }, &o, C::Telefone},
            {[&] { return m.ValidaCNAE(); }, &o, C::CNAE},
            {[&] { return m.ValidaFPAS(); }, &o, C::FPAS},
            {[&] {
                 // No option chosen is its own refusal, before the option's rules.
                 if (m.Simples > 0) return m.ValidaSimples();
                 // A Simples value of 0 or below fails with "0125" before ValidaSimples is
                 // reached.
                 m.DefineCodigoMensagem("0125");
                 return false;
             },
             &o, C::Simples},
        });
    }
    // Rules run in order and stop at the first failure, which returns that owner's code and that
    // rule's field.
    for (const Regra& r : regras)
        if (!r.passa()) return Falha(r.dono->CodigoMensagem(), r.foco);
    TResultadoCadastro ok;
    ok.ok = true;
    return ok;
}

// ------------------------------------------------------------------ saving and deleting

TResultadoCadastro TFormEstabelecimento::Salva() {
    TResultadoCadastro r;
    // Outside including or altering, the default result is returned and nothing is saved.
    if (!Editando()) return r;
    if (responsavel_) {
        TResponsavel& o = *responsavel_;
        bool ok;
        if (Modo == mcInclusao) {
            // The first responsible party: the insert alone, kept only when it all went through.
            try {
                TTransacao transacao(db_);
                ok = o.IncluiResponsavel();
                transacao.Commit();
            } catch (const EBancoDados&) {
                ok = false;  // the insert logged the failure and set "0144"
            }
            r.operacao = 0;
        } else {
            // The stored responsible party is read before the save so its key can be compared with
            // the saved one afterwards.
            TResponsavel anterior(db_);
            anterior.CarregaResponsavel();
            ok = o.SalvaResponsavel();
            r.chaveMudou = anterior.TipoInscricao != o.TipoInscricao || anterior.NumeroInscricao() != o.NumeroInscricao();
            // Without a responsible party before, this was its registration.
            r.operacao = anterior.NumeroInscricao() > 0 ? 1 : 0;
        }
        // An empty message code falls back to the generic database failure "0144".
        if (!ok) return Falha(o.CodigoMensagem().empty() ? "0144" : o.CodigoMensagem(), CampoCadastro::Nenhum);
        r.papel = o.Estado;
    } else {
        TEmpresa& o = *empresa_;
        const bool ok = Modo == mcInclusao ? o.IncluiEmpresa() : o.AlteraEmpresa();
        if (!ok) {
            TResultadoCadastro f = Falha(o.CodigoMensagem().empty() ? "0144" : o.CodigoMensagem(), CampoCadastro::Nenhum);
            // A taken registration sends the user back to the key, still including.
            if (o.CodigoMensagem() == "0207") f.foco = CampoCadastro::Tipo;
            return f;
        }
        // operacao 0 marks an insert and 1 an update; it selects the success code "0078" or "0001"
        // below.
        r.operacao = Modo == mcInclusao ? 0 : 1;
        if (Modo == mcAlteracao) {
            // The role is the table's (the update does not touch it).
            TEstabelecimento linha(db_);
            if (linha.Carrega(o.TipoInscricao, o.NumeroInscricao()) && TemLinha(linha)) o.Estado = linha.Estado;
        }
        r.papel = o.Estado;
    }
    r.ok = true;
    r.codigo = ComPrefixo(r.operacao == 0 ? "0078" : "0001");
    Modo = mcVisualizacao;
    return r;
}

std::string TFormEstabelecimento::PerguntaExclusao() {
    TEstabelecimento& o = Objeto();
    const Parametros chave{Parametro(o.TipoInscricao), Parametro(static_cast<long long>(o.NumeroInscricao()))};
    // With no links, COUNT gives 0 and SUM gives NULL, which is read as 0. For example, 5 links
    // with 1 closed gives "0446", 5 links with none closed gives "0002", and no links gives
    // "0036".
    auto r = db_.Query("SELECT COUNT(*) AS QT, "
                       " SUM(CASE WHEN IC_ESTADO_MOVIMENTO IN (2, 3) THEN 1 ELSE 0 END) AS FECHADOS"
                       " FROM QMDTBG04_VINCULO_EMPREGATICIO WHERE NU_TIPO_INSO_EMPRA = ? AND NU_INSCRICAO = ?",
                       chave);
    const int vinculos = r->FieldByName("QT").AsInteger();
    const int fechados = r->FieldByName("FECHADOS").IsNull() ? 0 : r->FieldByName("FECHADOS").AsInteger();
    return ComPrefixo(fechados > 0 ? "0446" : vinculos > 0 ? "0002" : "0036");
}

TResultadoCadastro TFormEstabelecimento::Exclui() {
    TResultadoCadastro r;
    // On the responsible-party form there is no employer to delete, so the default result is
    // returned unchanged.
    if (!empresa_) return r;
    try {
        if (!empresa_->ExcluiEmpresa()) return Falha(empresa_->CodigoMensagem(), CampoCadastro::Nenhum);
    } catch (const EBancoDados&) {
        // Rolled back; the object logged the failure and set "0144".
        return Falha("0144", CampoCadastro::Nenhum);
    }
    r.ok = true;
    // operacao 2 marks a deletion, reported with "0068".
    r.operacao = 2;
    r.papel = empresa_->Estado;
    r.codigo = ComPrefixo("0068");
    Modo = mcVisualizacao;
    return r;
}

}  // namespace quil
