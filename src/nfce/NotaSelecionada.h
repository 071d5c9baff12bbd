#pragma once
// What the NFC-e query window hands the actions on a note, and what it offers them back: the
// selected row of the list (a server Tb_Cupom row), the listed rows for the batch, the grid's row
// refresh after a cancellation or a voiding, the information label and a new search. The window
// owns the list and the search; the actions own their work against the authority and the server.

#include "base/Dinheiro.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QVector>
#include <optional>

namespace lumivo {

// One listed Tb_Cupom row as the actions read it. Text columns hold the stored text ("" for
// Null) unless said otherwise; nothing is trimmed here.
struct NotaSelecionada {
    bool valida = false;            // false: no current row (empty list, nothing searched)
    qint64 Cod_Cupom = 0;           // the server row's key: what an action writes by
    QString CX;                     // the till
    QString S_Fiscal;
    QString COO;
    QString CCF;                    // the note's number as digits; "" when Null
    QDate Data;                     // issue date; invalid when Null
    QString Chave_NFCe;             // as stored (the consult passes it untrimmed)
    std::optional<QString> Protocolo; // nullopt when Null: never authorised
    QString Ocorrencia;             // "Autorizado o uso da NF-e", "CONTINGENCIA", "CANCELADA", ...
    QString Protocolo_Cancelamento;
    QString Data_Cancelamento;
    QString Recibo;
    std::optional<Dinheiro> Valor_Liquido;    // nullopt when Null
    std::optional<Dinheiro> Valor_Total_NFCe; // nullopt when Null
    QString Nome;
    QString eMail_Danfe;
    QString Doc;
    int Status = 0;
    int Tipo_Emissao = 0;
};

// The query window as its actions see it.
class JanelaConsultaNFCe {
public:
    virtual ~JanelaConsultaNFCe() = default;

    // The grid's current row.
    virtual NotaSelecionada notaAtual() const = 0;
    // Every listed row as the current filter leaves it, from the first, in the grid's order.
    virtual QVector<NotaSelecionada> notasListadas() const = 0;
    // Shows new values of the listed row with this Cod_Cupom at once (column name -> value, as
    // "Ocorrencia" -> "CANCELADA"); the server write is the action's. The totals stay as the
    // last search left them.
    virtual void atualizaLinha(qint64 codCupom, const QVariantMap& colunas) = 0;
    // lbl_Informacao: the text is painted before the call returns (pending events run).
    virtual void informacao(const QString& texto) = 0;
    virtual QString textoInformacao() const = 0;
    // The search again with the window's current dates and state (after a transmission).
    virtual void pesquisar() = 0;
};

// The window's action buttons and its "Contingência &Lote" entry. The window runs one at a time:
// a click while an action runs is ignored. Unset (nullptr): the buttons do nothing.
class AcoesConsultaNFCe {
public:
    virtual ~AcoesConsultaNFCe() = default;
    virtual void Cmd_Consultar_NFCe_Click(JanelaConsultaNFCe& janela) = 0;
    virtual void Cmd_Imprimir_NFCe_Click(JanelaConsultaNFCe& janela) = 0;
    virtual void Cmd_salvar_pdf_Click(JanelaConsultaNFCe& janela) = 0;
    virtual void Cmd_Enviar_Email_Click(JanelaConsultaNFCe& janela) = 0;
    virtual void Cmd_Cancelar_NFCe_Click(JanelaConsultaNFCe& janela) = 0;
    virtual void Cmd_Inutilizar_Click(JanelaConsultaNFCe& janela) = 0;
    virtual void Cmd_Transmitir_Sefaz_Click(JanelaConsultaNFCe& janela) = 0;
    virtual void mnu_Suporte_ContingenciaLote_Click(JanelaConsultaNFCe& janela) = 0;
};

} // namespace lumivo
