#pragma once
// The monthly movement query (Frm_Movimentacao) without its widgets: per product, what left the
// shop in the current month, the receipts' day sums (Tb_60D) plus the items of NORMAL outgoing
// invoices, each item matched to its own header by number and supplier. The month totals pass
// through the work file movimento.txt (code, quantity x 1000, value x 100, fixed widths, CR LF)
// and come back into Tb_MovECF as "TT" rows, which the listing and the report
// Movimentacao_Produtos.txt show. All tables are read in one file: the data folder's in network
// mode (after a ping), the program folder's stand-alone.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace lumivo {

struct Contexto;

namespace Mod_ICMP {
class Sonda;
}

class MovimentacaoMes {
public:
    explicit MovimentacaoMes(Contexto& ctx, Mod_ICMP::Sonda* sonda = nullptr);

    QString legenda() const { return QStringLiteral(" Consulta Movimentação Mês"); }
    static QStringList colunas();
    static QString cabecalhoRelatorio();
    static QString nomeTrabalho() { return QStringLiteral("movimento.txt"); }
    static QString nomeRelatorio() { return QStringLiteral("Movimentacao_Produtos.txt"); }
    QString arquivoTrabalho() const;
    QString arquivoRelatorio() const;

    // The wait banner "Aguarde...": the window shows or hides it and lets it paint.
    std::function<void(bool)> aguarde;

    // The whole query, run as the window opens. False when it stopped; its message was shown and
    // the listing stays empty.
    bool Form_Load();
    // "&Gravar": the report from what the load left; false (nothing written) without a load.
    bool Cmd_Gravar_Click();
    // "&Sair": the work file goes.
    void Command2_Click();

    // The month the load used: the printer's date where the printer gives one, else the clock's.
    QDate primeiroDia, ultimoDia;
    // The listing as the grid shows it (codes with a PRODUTOS row, by code) and "TOTAL GERAL:".
    QList<QStringList> linhas;
    QString totalGeral = QStringLiteral("0,00");
    bool carregado = false;

private:
    struct Linha {
        qint64 codigo = 0;
        QString abreviacao, situacao, dep, preco, un, iat, ippt, tpSt;
        qint64 qd = 0;    // thousandths
        qint64 valor = 0; // cents
    };
    QDate mesAtual();
    bool carrega();
    void mostraErroArquivo(const QString& texto);

    Contexto& m_ctx;
    Mod_ICMP::Sonda* m_sonda;
    QList<Linha> m_linhas;
    qint64 m_total = 0;
};

} // namespace lumivo
