#pragma once
// What the sent-files views show of a protocol and its rows, as plain rules shared by the
// window and the command line: the status of a protocol, the employer columns and worker tab of
// each kind, and the search keys the search windows return.
#include <string>
#include <vector>

#include "core/Datas.h"

namespace quil {

// Kinds of protocol the sent-files views list.
const std::vector<int32_t>& TiposArquivosEnviados();

enum class TSituacaoEnvio { Nenhuma, Atendido, Rejeitado };
// A file without identifier ("1") is never answered by one; otherwise only a return date after
// day 0 tells, and then the indicator says which.
TSituacaoEnvio SituacaoEnvio(const std::string& identificador, TDateTime retorno, const std::string& indicador);
const char* TextoSituacao(TSituacaoEnvio s);  // "Atendido", "Rejeitado", ""

// Employer grid columns.
enum ColunaEmpresaEnviada {
    ceInscricao = 1, ceRazaoSocial, ceProcessamento, ceValor, ceCodigoBarras, ceRecolhimento, ceTipoInscricao
};
// The visible ones of a kind: 3 and 9 registration, name, processing date, total; 6 registration,
// processing date, barcode; 7 registration, name.
std::vector<ColunaEmpresaEnviada> ColunasEmpresaEnviada(int tipo);
bool MostraAbaTrabalhador(int tipo);    // every kind but 6
bool MostraValorTrabalhador(int tipo);  // kind 3 only
// Kinds 3 and 9 show the payment date and barcode in the details' heading; the others the
// date a return came.
bool CabecalhoComRecolhimento(int tipo);

// A search key "KIND-value": the value cut at its first blank.
struct TChaveBusca {
    std::string tipo;   // "PROTOCOLO", "INSCRICAO", "RAZAO", "PIS/PASEP", "NOME"
    std::string valor;
};
TChaveBusca InterpretaChaveBusca(const std::string& chave);

// The first row from the top whose cell equals the value (or contains it, partial), ignoring
// case; -1 when none.
int EncontraLinha(const std::vector<std::string>& celulas, const std::string& valor, bool parcial);

}  // namespace quil
