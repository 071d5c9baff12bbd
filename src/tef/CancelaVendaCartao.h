#pragma once
// The card-sale cancellation frmCancelaVendaCartao, apart from its widgets: the data of an
// earlier card sale as typed, and the CNC request that reverses it. Since a CNC reverses a
// sale, it goes out only with sound data (the amount in digits, a real date and time, a
// network of the list) and with the cancellation right or an authorisation.

#include <QString>
#include <QStringList>
#include <functional>

namespace lumivo {

struct Contexto;

class CancelaVendaCartao {
public:
    explicit CancelaVendaCartao(Contexto& ctx) : m_ctx(ctx) {}

    // The list of Cmb_Rede; the box shows a blank when the window opens.
    static QStringList redes();

    QString txtValor;
    QString Cmb_Rede = QStringLiteral(" ");
    QString txtDOC;
    QString txtData;
    QString txtHora;

    // Writes the CNC and closes; refused input says why and leaves the window open.
    void cmdOK_Click();
    void cmdCancelar_Click();

    bool fechada() const { return m_fechada; }
    std::function<void()> fechar;
    // Frm_Login as the authorisation of the right named (AutorizacaoConcedida 1 when granted).
    std::function<void(const QString&)> Frm_Login_Autorizacao;

private:
    bool valida();
    bool autorizado();
    void fecha();

    Contexto& m_ctx;
    bool m_fechada = false;
};

} // namespace lumivo
