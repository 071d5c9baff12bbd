#pragma once
// The sale's customer from the sale screen: the customer search frmMostraClientes over the
// server's CLIENTES, the reload of a customer by its document, the CPF check and the temporary
// customer dialog frmCliTemp that fills the seven display lines by hand. Windows are shells over
// these objects.
//
// The search reads the server directly (after a ping) whatever the network mode allows it to be
// shown; names are searched with a bound value. A database failure shows its box without the
// server's connection details.

#include "base/Utilidades.h" // Funcoes_NFCe::Valida_CPF and ClienteVenda::Linha live there

#include <QString>
#include <QStringList>
#include <array>
#include <functional>

namespace lumivo {

struct Contexto;
class Cursor;
class VendaItem;

class MostraClientesLogica {
public:
    struct Coluna {
        QString legenda;
        QString campo;
    };
    // The list's eight columns, caption and bound column in order.
    static const std::array<Coluna, 8>& Colunas();

    explicit MostraClientesLogica(Contexto& ctx);
    MostraClientesLogica(const MostraClientesLogica&) = delete;
    MostraClientesLogica& operator=(const MostraClientesLogica&) = delete;

    // The ping of the server; tests put their own in.
    std::function<void(Contexto&)> VerificaServidor;
    std::function<void()> fechar;
    // The rows changed (a new query): the window binds its list again.
    std::function<void()> listaMudou;

    // ---- what the window shows ----
    QString legenda() const { return QStringLiteral("Consulta Clientes"); }
    QString Label1() const { return m_label1; }
    bool Command1Habilitado() const { return m_confirmar; }
    int linhas() const;
    // What the list shows in `coluna` (0 to 7) of `linha`: the column's text, a date as
    // dd/mm/yyyy, a Null as nothing.
    QString texto(int linha, int coluna) const;
    int linhaAtual() const { return m_atual; }
    void definirLinhaAtual(int linha) { m_atual = linha; }
    bool fechado() const { return m_fechado; }

    // ---- events ----
    // False when the window is not to be shown (stand-alone terminal: the box was shown and
    // the sale goes on).
    bool Form_Load();
    // False when the window closes at once (no customer registered).
    bool Form_Activate();
    // Typed letters go in upper case.
    static QChar Txt_Cons_RSocial_KeyPress(QChar tecla) { return tecla.toUpper(); }
    // A key going down in the name box, with the box's text before the key's own character:
    // the list is reloaded from that name on. True when the key moves the focus into the list
    // (Down).
    bool Txt_Cons_RSocial_KeyDown(int tecla, const QString& texto);
    // Confirmar, Enter or a double-click: the current row becomes the sale's customer.
    void Command1_Click();
    // Sair or Esc.
    void cmdClose_Click();

private:
    bool consulta(const QString& nome);
    void fecha();

    Contexto& m_ctx;
    QString m_label1;
    bool m_confirmar = true;
    bool m_servidor = false;
    bool m_vazio = false;
    int m_atual = -1;
    bool m_fechado = false;
};

// The temporary customer dialog: seven boxes filled from and written back to ClienteCupom.
class CliTempLogica {
public:
    enum Caixa { CPF, Nome, Endereco, Complemento, Cep, Bairro, Cidade, TotalCaixas };
    struct DefinicaoCaixa {
        QString nome;
        QString legenda;
        int tamanhoMaximo;
        int larguraLinha; // the display line it writes
        bool maiusculas;
    };
    static const std::array<DefinicaoCaixa, TotalCaixas>& Caixas();

    explicit CliTempLogica(Contexto& ctx);

    std::function<void()> fechar;
    QString legenda() const { return QStringLiteral("Cliente Temporário"); }
    const std::array<QString, TotalCaixas>& textos() const { return m_textos; }
    bool fechado() const { return m_fechado; }

    void Form_Load();
    // A typed character, in upper case in every box but the CPF's.
    static QChar KeyPress(Caixa caixa, QChar tecla);
    void OK_Click(const std::array<QString, TotalCaixas>& textos);
    void Command1_Click();

private:
    void fecha();

    Contexto& m_ctx;
    std::array<QString, TotalCaixas> m_textos{};
    bool m_fechado = false;
};

namespace Funcoes_NFCe {

// Makes the server's CLIENTES row whose CPF is exactly `documento` the sale's customer and
// shows its lines 1 to 5 on the sale screen; no such row changes nothing.
void Carrega_Cliente_CPF(Contexto& ctx, VendaItem& tela, const QString& documento);

} // namespace Funcoes_NFCe

} // namespace lumivo
