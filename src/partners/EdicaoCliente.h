#pragma once
// The customer editor (frmClienteEdit) over CLIENTES of the local file: adds a normal or
// benefit-card customer, or changes or deletes the one the customer list opened it on. The
// window is a shell over this object: it shows the boxes, the enabled states, the mode label and
// the OK caption this object holds, and gives the focus to the box it names.
//
// The mode lives in the mode label's text ("Novo", "Altera" or empty), as the window reads it.
// The row is read and written through a cursor of the editor's own, by ID_CODIGO, never through
// the list's rows. The customer type stored is the option selected at the save; ClienteCartao
// follows the options and is what the list and the next opening see.

#include "base/Cursor.h"

#include <QString>
#include <functional>

namespace lumivo {

struct Contexto;

class EdicaoCliente {
public:
    explicit EdicaoCliente(Contexto& ctx);
    EdicaoCliente(const EdicaoCliente&) = delete;
    EdicaoCliente& operator=(const EdicaoCliente&) = delete;

    QString legenda() const { return QStringLiteral("Edição de Cliente"); }

    // The boxes.
    QString codigo, nome, cpf, matricula = QStringLiteral(" "), pd = QStringLiteral(" "), endereco, bairro, cidade,
                                     uf, telefone, status;
    // Which option is selected: the card one ("&Catão Renda Cidadã") or the normal one.
    bool opcaoCartao = false;
    bool opcaoNormal = false;

    // "Altera" when the list opened the editor on a stored customer.
    QString tag;

    // What the window shows.
    QString modo() const { return m_modo; } // LbAcao
    QString legendaOK() const { return m_legendaOK; }
    bool opcoesHabilitadas() const { return m_opcoes; }
    bool caixasHabilitadas() const { return m_caixas; }
    bool cartaoHabilitado() const { return m_cartao; }
    bool excluirHabilitado() const { return m_excluir; }
    // The control the focus goes to after the last event (its objectName), or empty.
    QString foco() const { return m_foco; }
    bool fechado() const { return m_fechado; }

    // A new customer was stored: the list reads its rows again and shows the last one.
    std::function<void()> novoGravado;

    // Maximum lengths of the boxes.
    enum Limite { LimCodigo = 13, LimNome = 50, LimCPF = 19, LimEndereco = 50, LimBairro = 20, LimCidade = 20,
                  LimUF = 2, LimTelefone = 20, LimStatus = 1 };
    static QString maiusculas(const QString& texto, int limite) { return texto.toUpper().left(limite); }

    // ---- events ----
    void Form_Activate();
    void btOK_Click();
    void btExcluir_Click();
    void btLimpar_Click(); // also Esc
    void btCancelar_Click(); // "&Fechar"
    void fechadoPelaCaixa();
    void Opt_Cartao_Click();
    void Opt_Normal_Click();
    void Opt_Cartao_LostFocus();
    void Opt_Normal_LostFocus();

    // ---- the window's procedures ----
    void DefineAcao(const QString& acao);
    void LimpaTela();
    bool ValidaDados();
    bool GravaCliente();

private:
    void fecha();

    Contexto& m_ctx;
    Cursor m_bd{QStringLiteral("BD_Cliente")};
    QString m_modo;
    QString m_legendaOK = QStringLiteral("&OK");
    bool m_opcoes = false, m_caixas = false, m_cartao = false, m_excluir = false;
    QString m_foco;
    bool m_fechado = false;
    bool m_ativado = false;
};

} // namespace lumivo
