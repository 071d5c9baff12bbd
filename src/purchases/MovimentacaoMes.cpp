/*
 * Totals the current month's sales per product and turns them into a grid listing and a text
 * report. Form_Load clears the old result, checks the server in network mode and calls carrega,
 * which gathers receipt and invoice sums in Tb_MovECF, writes them to a fixed-width work file,
 * reads that file back into the table and joins it to PRODUTOS. Amounts travel as scaled integers,
 * and the month totals are rounded once, when a code's line is written. Cmd_Gravar_Click works
 * from the rows kept in m_linhas and so needs a completed load; Command2_Click removes the work
 * file.
 */
#include "purchases/MovimentacaoMes.h"

#include "base/BancoDatas.h"
#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/ErroConfiguracao.h"
#include "base/Exato.h"
#include "base/Mensagens.h"
#include "base/NumeroBrasil.h"
#include "base/Relogio.h"
#include "base/Utilidades.h"
#include "device/Comandos_Impressora.h"
#include "purchases/PeriodoEntrada.h"

#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>

namespace lumivo {

namespace {

// The work file's widths: a month total outside them cannot be written.
constexpr qint64 MaiorQuantidade = 9'999'999;           // 9.999,999
constexpr qint64 MaiorValor = 9'999'999'999'999'999LL; // 99.999.999.999.999,99
// Fourteen digits of code, seven of quantity and sixteen of value make 37; the CR LF is not
// counted. The width here, the padding in fecha and the offsets of the read-back in carrega must
// change together.
constexpr int LarguraLinhaTrabalho = 37;

// Off on every path out, unless told to stay (the silent server leaves it showing).
class BannerAguarde {
public:
    explicit BannerAguarde(const std::function<void(bool)>& f) : m_f(f) {
        if (m_f)
            m_f(true);
    }
    ~BannerAguarde() {
        if (m_f && !m_fica)
            m_f(false);
    }
    void fica() { m_fica = true; }

private:
    // Held by reference: the function passed in has to outlive the banner, as the window's member
    // aguarde does.
    const std::function<void(bool)>& m_f;
    bool m_fica = false;
};

bool executaMov(QSqlQuery& q, const QString& sql, const QVariantMap& binds = {}) {
    if (!q.prepare(sql))
        return false;
    for (auto it = binds.cbegin(); it != binds.cend(); ++it)
        q.bindValue(it.key(), it.value());
    return q.exec();
}

QString texto(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// The display masks of the listing, which the report repeats. "#00.00" and "00" leave a text that
// is no number as stored (a tax situation such as "T17,00"); a Null shows nothing.
QString mascaraST(const QVariant& v) {
    // "7" reads as 700 hundredths, prints as "7,00" and gets a zero in front because fewer than
    // two digits stand before the comma: "07,00". The sign is taken off first and put back last,
    // so -7 gives "-07,00" with the same padding.
    const QString t = texto(v).trimmed();
    const auto n = Exato::ler(t, 2);
    if (!n || t.contains(QRegularExpression(QStringLiteral("[^0-9,.+-]"))))
        return texto(v);
    QString s = textoDecimalBrasil(qAbs(*n), 2, false);
    if (s.indexOf(u',') < 2)
        s.prepend(u'0');
    return *n < 0 ? u'-' + s : s;
}

// "5" becomes "05" and "123" stays as it is; a negative number is shown without padding, and a
// text that is no whole number, an empty one included, comes back as stored.
QString mascaraDep(const QVariant& v) {
    bool ok = false;
    const qint64 n = texto(v).trimmed().toLongLong(&ok);
    if (!ok)
        return texto(v);
    return n < 0 ? QString::number(n) : QString::number(n).rightJustified(2, u'0');
}

QString dinheiro(qint64 centavos) { return textoDecimalBrasil(centavos, 2, false); }
QString quantidade(qint64 milesimos) { return textoDecimalBrasil(milesimos, 3, false); }
// Pads but never cuts: a code of more than fourteen digits would widen its work line, and the
// length check in carrega would then stop the load.
QString codigo14(qint64 c) { return QString::number(c).rightJustified(14, u'0'); }

} // namespace

MovimentacaoMes::MovimentacaoMes(Contexto& ctx, Mod_ICMP::Sonda* sonda) : m_ctx(ctx), m_sonda(sonda) {}

QStringList MovimentacaoMes::colunas() {
    return {QStringLiteral("Código Produto"), QStringLiteral("Descrição"), QStringLiteral("ST"),
            QStringLiteral("DEP"),            QStringLiteral("Valor Unitário"), QStringLiteral("UN"),
            QStringLiteral("IAT"),            QStringLiteral("IPPT"),      QStringLiteral("Tp. Aliquota"),
            QStringLiteral("QD Vendida"),     QStringLiteral("Valor Total")};
}

QString MovimentacaoMes::cabecalhoRelatorio() {
    return QStringLiteral("|Codigo Produto|    |Descricao do Produto          |Situacao Tributaria|Departamento|"
                          "Valor Unitario|Unidade de Medida|IAT|IPPT|Tipo Aliquota|Quantidade Vendida|Valor Total");
}

QString MovimentacaoMes::arquivoTrabalho() const { return QDir(m_ctx.amb->pastaPrograma).filePath(nomeTrabalho()); }
QString MovimentacaoMes::arquivoRelatorio() const { return QDir(m_ctx.amb->pastaPrograma).filePath(nomeRelatorio()); }

void MovimentacaoMes::mostraErroArquivo(const QString& t) { m_ctx.msg->erro(t, m_ctx.g->TituloSistema); }

QDate MovimentacaoMes::mesAtual() {
    // Bematech and Daruma answer with the printer's date, NFC-e with the clock's; Yanco and NCR
    // give none, and neither does a printer that failed to answer: the computer's month then.
    const QString r = Comandos_Impressora::DataHoraImpressora(m_ctx);
    // The call's answer only decides whether DataECF is read; an empty answer, "Erro" or a text
    // that is no dd/MM/yyyy date all end in the computer's date.
    QDate d;
    if (!r.isEmpty() && r.compare(QLatin1String("Erro"), Qt::CaseInsensitive) != 0)
        d = QDate::fromString(m_ctx.g->DataECF, QStringLiteral("dd/MM/yyyy"));
    return d.isValid() ? d : m_ctx.relogio->hoje();
}

bool MovimentacaoMes::Form_Load() {
    EstadoGlobal& g = *m_ctx.g;
    BannerAguarde banner(aguarde);
    // Dropped before anything can fail, so that Cmd_Gravar_Click writes no report from an earlier
    // load once this one has stopped.
    carregado = false;
    linhas.clear();
    m_linhas.clear();
    m_total = 0;
    totalGeral = dinheiro(0);
    // A work file left by an earlier run goes first: a load that ends at the ping then leaves no
    // old totals on the disk. One that cannot be deleted ends the load here.
    if (QFile::exists(arquivoTrabalho()) && !QFile::remove(arquivoTrabalho())) {
        mostraErroArquivo(QStringLiteral("Erro ao apagar o arquivo %1.").arg(QDir::toNativeSeparators(arquivoTrabalho())));
        return false;
    }
    if (g.ModoRede) {
        if (!PeriodoEntrada::servidorResponde(m_ctx, m_sonda)) {
            m_ctx.msg->erro(QStringLiteral("Sem Comunicação com Servidor de Banco de Dados..."), g.TituloSistema);
            banner.fica();
            return false;
        }
    }
    carregado = carrega();
    if (!carregado) {
        m_linhas.clear();
        m_total = 0;
    }
    return carregado;
}

// Fills Tb_MovECF twice: first with the receipts' and invoices' sums as CF and NF rows, then,
// after the trip through the work file, with one TT row per code. Both passes share one
// transaction, while the listing is read after its commit.
bool MovimentacaoMes::carrega() {
    EstadoGlobal& g = *m_ctx.g;
    g.RotinaAtual = QStringLiteral("Frm_Movimentacao.Form_Load");
    ErroBanco erro;
    QSqlDatabase db = Banco::conexao(PeriodoEntrada::fonteCompras(m_ctx), &erro);
    const auto falhaBanco = [this](const ErroBanco& e) {
        Funcoes_Genericas::MostraErroBD(m_ctx, e);
        return false;
    };
    if (!db.isOpen())
        return falhaBanco(erro);
    QSqlQuery q(db);
    // The work table is this window's alone: a data-folder file older than it gets it here.
    if (!Banco::tabelaExiste(db, QStringLiteral("Tb_MovECF")) &&
        (!executaMov(q, QStringLiteral("CREATE TABLE Tb_MovECF (Codigo BIGINT, QD NUMERIC(15,3), Valor NUMERIC(18,6), "
                                       "TP VARCHAR(2))")) ||
         !executaMov(q, QStringLiteral("CREATE INDEX IX_MovECF_Codigo ON Tb_MovECF (Codigo)"))))
        return falhaBanco(Banco::erroDe(q.lastError()));

    const QDate dia = mesAtual();
    // With 17/02/2024 from mesAtual the range is 01/02/2024 to 29/02/2024. BETWEEN takes in both
    // ends.
    primeiroDia = QDate(dia.year(), dia.month(), 1);
    ultimoDia = QDate::fromString(Funcoes_Genericas::UltimoDiaMes(primeiroDia), QStringLiteral("yyyyMMdd"));
    const QVariantMap mes{{QStringLiteral(":de"), primeiroDia}, {QStringLiteral(":ate"), ultimoDia}};

    Transacao t(db);
    // Whatever an earlier load left is deleted first, or it would be added to this month. A
    // product sold both ways yields one CF and one NF row; ORDER BY Codigo puts them side by side,
    // which the grouping loop below relies on.
    if (!executaMov(q, QStringLiteral("DELETE FROM Tb_MovECF")) ||
        !executaMov(q,
                    QStringLiteral("INSERT INTO Tb_MovECF (Codigo, QD, Valor, TP) "
                                   "SELECT Cod_Prod, SUM(QD), SUM(Val_Liq), 'CF' FROM Tb_60D WHERE %1 BETWEEN :de AND :ate "
                                   "AND Cod_Prod IS NOT NULL GROUP BY Cod_Prod "
                                   "UNION ALL SELECT i.Codigo, SUM(i.QD), SUM(i.Valor_Total), 'NF' FROM Tb_EntradaXItem i "
                                   "JOIN Tb_Entrada h ON h.NF = i.NF AND h.CNPJ = i.CNPJ WHERE %2 BETWEEN :de AND :ate "
                                   "AND TRIM(h.Tipo) = 'SAÍDA' AND TRIM(h.Status) = 'NORMAL' AND i.Codigo IS NOT NULL "
                                   "GROUP BY i.Codigo")
                        .arg(Banco::comoData(db, QStringLiteral("Data_Mov")), Banco::comoData(db, QStringLiteral("h.Data"))),
                    mes) ||
        !executaMov(q, QStringLiteral("SELECT Codigo, QD, Valor FROM Tb_MovECF ORDER BY Codigo")))
        return falhaBanco(Banco::erroDe(q.lastError()));

    // The month total of each code, summed exactly at the day sums' six decimals and rounded to
    // the work file's three and two.
    QByteArray trabalho;
    // Tells the start of the loop from a real code 0, and after the loop tells an empty month,
    // which writes an empty file.
    bool temCodigo = false;
    qint64 codigo = 0, qd = 0, valor = 0;
    // Ends one code's group as a line of digits. For code 25 with 1,5 units and 12,345678 in
    // value, qd is 1500000 and valor 12345678; they round to 1500 and 1235, giving
    // "00000000000025", "0001500" and "0000000000001235" in a row.
    const auto fecha = [&]() {
        const qint64 q3 = Exato::arredonda(qd, 6, 3);
        const qint64 v2 = Exato::arredonda(valor, 6, 2);
        // A minus sign or an extra digit would shift the fixed columns, so a total below zero or
        // above its width stops the load instead of being written cut.
        if (q3 < 0 || q3 > MaiorQuantidade || v2 < 0 || v2 > MaiorValor) {
            mostraErroArquivo(QStringLiteral("O total do mês do produto %1 (quantidade %2, valor %3) não cabe no arquivo "
                                             "%4: movimentação não gerada.")
                                  .arg(codigo14(codigo), quantidade(q3), dinheiro(v2), nomeTrabalho()));
            return false;
        }
        trabalho += (codigo14(codigo) + QString::number(q3).rightJustified(7, u'0') +
                     QString::number(v2).rightJustified(16, u'0'))
                        .toLatin1() +
                    "\r\n";
        return true;
    };
    while (q.next()) {
        const qint64 c = q.value(0).toLongLong();
        if (temCodigo && c != codigo) {
            if (!fecha()) {
                q.finish();
                return false;
            }
            qd = valor = 0;
        }
        temCodigo = true;
        codigo = c;
        qd += Exato::doBanco(q.value(1), 6);
        valor += Exato::doBanco(q.value(2), 6);
    }
    if (q.lastError().isValid())
        return falhaBanco(Banco::erroDe(q.lastError()));
    if (temCodigo && !fecha())
        return false;
    q.finish();

    const QString caminho = QDir::toNativeSeparators(arquivoTrabalho());
    {
        // Opened without text mode, so the CR LF built above reaches the disk unchanged. flush is
        // checked because write may only have filled the buffer; on failure the file is closed
        // before its removal, since an open file may not be removable on Windows.
        QFile f(arquivoTrabalho());
        if (!f.open(QIODevice::WriteOnly) || f.write(trabalho) != trabalho.size() || !f.flush()) {
            f.close();
            QFile::remove(arquivoTrabalho());
            mostraErroArquivo(QStringLiteral("Erro ao gravar o arquivo %1.").arg(caminho));
            return false;
        }
    }

    // The totals come back from the file, as the file holds them.
    QByteArray lido;
    {
        QFile f(arquivoTrabalho());
        if (!f.open(QIODevice::ReadOnly)) {
            mostraErroArquivo(QStringLiteral("Erro ao ler o arquivo %1.").arg(caminho));
            return false;
        }
        lido = f.readAll();
    }
    // The CF and NF rows must go before the TT rows come in, since the listing and the closing SUM
    // read the table without looking at TP.
    if (!executaMov(q, QStringLiteral("DELETE FROM Tb_MovECF")) ||
        !q.prepare(QStringLiteral("INSERT INTO Tb_MovECF (Codigo, QD, Valor, TP) VALUES (:c, :q, :v, 'TT')")))
        return falhaBanco(Banco::erroDe(q.lastError()));
    for (const QByteArray& linha : lido.split('\n')) {
        if (linha.isEmpty())
            continue;
        const QByteArray l = linha.endsWith('\r') ? linha.chopped(1) : linha;
        // Only a line of exactly 37 digits is taken, so the three conversions below cannot meet a
        // sign, a blank or a short field.
        bool ok = l.size() == LarguraLinhaTrabalho;
        for (char ch : l)
            ok = ok && ch >= '0' && ch <= '9';
        if (!ok) {
            mostraErroArquivo(QStringLiteral("Erro ao ler o arquivo %1.").arg(caminho));
            return false;
        }
        // Positions 0 to 13 hold the code, 14 to 20 the quantity and 21 to 36 the value; "0001500"
        // becomes 1500 thousandths and is bound as 1,5 units.
        q.bindValue(QStringLiteral(":c"), l.left(14).toLongLong());
        q.bindValue(QStringLiteral(":q"), Exato::banco(l.mid(14, 7).toLongLong(), 3));
        q.bindValue(QStringLiteral(":v"), Exato::banco(l.mid(21, 16).toLongLong(), 2));
        if (!q.exec())
            return falhaBanco(Banco::erroDe(q.lastError()));
    }
    if (!t.commit())
        return falhaBanco(Banco::erroDe(db.lastError()));

    // The listing shows the codes the file's PRODUTOS knows; the total counts them all.
    if (!executaMov(q, QStringLiteral("SELECT m.Codigo, p.ABREVIACAO, p.Situacao_Tributaria, p.DEP, p.PRECO, p.UN, p.IAT, "
                                      "p.IPPT, p.Tp_ST, m.QD, m.Valor FROM Tb_MovECF m JOIN PRODUTOS p ON m.Codigo = "
                                      "p.CODIGO ORDER BY m.Codigo")))
        return falhaBanco(Banco::erroDe(q.lastError()));
    while (q.next()) {
        Linha l;
        l.codigo = q.value(0).toLongLong();
        l.abreviacao = texto(q.value(1));
        l.situacao = mascaraST(q.value(2));
        l.dep = mascaraDep(q.value(3));
        l.preco = q.value(4).isNull() ? QString() : dinheiro(Exato::doBanco(q.value(4), 2));
        l.un = texto(q.value(5));
        l.iat = texto(q.value(6));
        l.ippt = texto(q.value(7));
        l.tpSt = texto(q.value(8));
        l.qd = Exato::doBanco(q.value(9), 3);
        l.valor = Exato::doBanco(q.value(10), 2);
        m_linhas.append(l);
        linhas.append({codigo14(l.codigo), l.abreviacao, l.situacao, l.dep, l.preco, l.un, l.iat, l.ippt, l.tpSt,
                       quantidade(l.qd), dinheiro(l.valor)});
    }
    if (!executaMov(q, QStringLiteral("SELECT SUM(Valor) FROM Tb_MovECF")) || !q.next())
        return falhaBanco(Banco::erroDe(q.lastError()));
    m_total = Exato::doBanco(q.value(0), 2);
    totalGeral = dinheiro(m_total);
    return true;
}

bool MovimentacaoMes::Cmd_Gravar_Click() {
    if (!carregado)
        return false;
    EstadoGlobal& g = *m_ctx.g;
    QString texto = cabecalhoRelatorio() + QStringLiteral("\r\n");
    const auto larga = [](const QString& s, int n) { return s.left(n).leftJustified(n, u' '); };
    const auto brancos = [](int n) { return QString(n, u' '); };
    for (const Linha& l : std::as_const(m_linhas))
        texto += u' ' + codigo14(l.codigo) + brancos(6) + larga(l.abreviacao, 30) + brancos(10) + l.situacao + brancos(11) +
                 l.dep + brancos(10) + l.preco + brancos(16) + l.un + brancos(8) + l.iat + brancos(4) + l.ippt +
                 brancos(7) + larga(l.tpSt, 5) + brancos(8) + quantidade(l.qd) + brancos(12) + dinheiro(l.valor) +
                 QStringLiteral("\r\n");
    texto += QStringLiteral("TOTAL GERAL:  ") + dinheiro(m_total);

    const QString caminho = QDir::toNativeSeparators(arquivoRelatorio());
    {
        // The inner block takes the banner down before the success message opens.
        BannerAguarde banner(aguarde);
        // Latin-1 as the report has always been; a letter outside it becomes '?'.
        const QByteArray bytes = texto.toLatin1();
        // QSaveFile writes beside the target and replaces it in commit, so a failed write leaves
        // an earlier report as it was.
        QSaveFile f(arquivoRelatorio());
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
            f.cancelWriting();
            mostraErroArquivo(QStringLiteral("Erro ao gravar o arquivo %1.").arg(caminho));
            return false;
        }
    }
    m_ctx.msg->aviso(QStringLiteral("Arquivo Gravado com sucesso !\r\n") + caminho, g.TituloSistema, Icone::Informacao);
    return true;
}

void MovimentacaoMes::Command2_Click() {
    // A file that is already gone is no error, and a failed removal is only reported: nothing is
    // returned to the caller.
    if (QFile::exists(arquivoTrabalho()) && !QFile::remove(arquivoTrabalho()))
        mostraErroArquivo(
            QStringLiteral("Erro ao apagar o arquivo %1.").arg(QDir::toNativeSeparators(arquivoTrabalho())));
}

} // namespace lumivo
