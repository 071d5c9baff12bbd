#pragma once
// The logic of Frm_Consultas_NFCe: this till's notes of a period on the server, by their state at
// the authority, with five money totals and the filters over the rows read. The window reflects
// it; the actions on the selected note (AcoesConsultaNFCe) work through JanelaConsultaNFCe.

#include "base/Contexto.h"
#include "nfce/NotaSelecionada.h"

#include <QStringList>
#include <QVariantMap>
#include <QVector>
#include <functional>
#include <optional>

namespace lumivo {

class ConsultasNFCe : public JanelaConsultaNFCe {
public:
    // The state choice, in the order of the list; "TODAS" first.
    static const QStringList& TiposEmissao();
    // The grid's column captions and the Tb_Cupom columns they show.
    struct Coluna {
        QString titulo;
        QString campo;
    };
    static const QVector<Coluna>& Colunas();

    explicit ConsultasNFCe(Contexto& ctx);

    // Load: the cursors on the server, both dates today, caption "0 NFC-e", totals "R$ 0,00".
    void Form_Load();

    // What the window's boxes hold (the window writes them before a click).
    QString Msk_Dt_Inicial, Msk_Dt_Final;
    QString Cmb_Tipo_Emissao = QStringLiteral("TODAS");

    void Cmd_Pesquisar_Click();
    void Cmd_Venda_Bruta_Click();
    void Cmd_Cancelamentos_Click();
    void Cmd_Contingencia_Click();
    void Cmd_Venda_liquida_Click();
    void Zera_Totais();

    // The grid: caption, listed rows (after the filter), cells as shown, current row.
    QString legenda() const { return m_legenda; }
    int linhas() const { return static_cast<int>(m_visiveis.size()); }
    QString celula(int linha, int coluna) const;
    int linhaAtual() const { return m_atual; }
    void selecionaLinha(int linha);
    // The action frames: enabled while the last search found rows.
    bool framesHabilitados() const { return m_framesHabilitados; }

    QString Lbl_Venda_Bruta() const { return m_bruta; }
    QString Lbl_Cancelamento() const { return m_cancelamento; }
    QString Lbl_Desconto() const { return m_desconto; }
    QString Lbl_Contingencia() const { return m_contingencia; }
    QString Lbl_Venda_Liquida() const { return m_liquida; }
    // The period texts of the last valid search.
    QString DataInicialTexto() const { return m_dataInicialTexto; }
    QString DataFinalTexto() const { return m_dataFinalTexto; }

    // Actions run one at a time: true when `acao` ran, false when another one was running.
    bool executa(const std::function<void()>& acao);
    bool ocupada() const { return m_ocupada; }

    // JanelaConsultaNFCe
    NotaSelecionada notaAtual() const override;
    QVector<NotaSelecionada> notasListadas() const override;
    void atualizaLinha(qint64 codCupom, const QVariantMap& colunas) override;
    void informacao(const QString& texto) override;
    QString textoInformacao() const override { return m_informacao; }
    void pesquisar() override;

    // The window: reflect everything, put the focus on a box, let the label be painted.
    std::function<void()> aoMudar;
    std::function<void(const QString&)> focar;
    std::function<void()> pintar;
    // Copies the window's boxes into Msk_Dt_Inicial, Msk_Dt_Final and Cmb_Tipo_Emissao.
    std::function<void()> leCaixas;

private:
    struct Periodo {
        QDate inicial, final_;
    };
    bool leLista();
    bool calculaTotais(Dinheiro* bruta);
    void filtra(const std::function<bool(const QVariantMap&)>& condicao);
    bool semResultado();
    void falhaServidor();
    void mudou();
    QString condicao(const QSqlDatabase& db, Parametros& binds, const QString& estado) const;
    static NotaSelecionada nota(const QVariantMap& linha);

    Contexto& m_ctx;
    Cursor Ado_Consulta_NFCe{QStringLiteral("Frm_Consultas_NFCe.Ado_Consulta_NFCe")};
    Cursor Ado_Totais_NFCe{QStringLiteral("Frm_Consultas_NFCe.Ado_Totais_NFCe")};
    std::optional<Periodo> m_periodo; // of the last valid search
    QString m_estado;                 // its state condition ("" for "TODAS")
    QVector<QVariantMap> m_todas;     // rows read, column names in lower case
    QVector<int> m_visiveis;          // indexes into m_todas the filter leaves
    int m_atual = -1;
    QString m_legenda;
    bool m_framesHabilitados = false;
    QString m_bruta, m_cancelamento, m_desconto, m_contingencia, m_liquida;
    QString m_dataInicialTexto, m_dataFinalTexto;
    QString m_informacao;
    bool m_ocupada = false;
};

// Money as the totals show it: "R$ 1.234,56".
QString TextoMoeda(Dinheiro valor);

} // namespace lumivo
