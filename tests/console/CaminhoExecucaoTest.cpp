// The run path as a new user takes it: scripts/run.sh makes a fresh demonstration folder for the
// chosen technology, starts its peers and the real program, which is given the keys of a first
// sale (two products, cash with change) and of the way out; then the sale is read back from the
// folder (on NFC-e with the simulator's authorisation and the DANFE PDF), and the peers the
// script started must be gone.

#include "support/Caminhos.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>

namespace {

// The first sale from the README, key by key: the supervisor's login, the sale from the console's
// "Venda" button once the printer initialisation enables it (Tab to it, Space), products 1 and 2,
// F1 (cash) with 50,00 typed like a calculator, the change window, back to the console and out of
// it. NFC-e opens the cash turn first (its report's print dialog cancelled). Before the first
// item a new user's slip: a quantity no device takes, refused with one box.
QByteArray teclasPrimeiraVenda(bool nfce) {
    QByteArray t = "limite 60000\n"
                   "janela frmLogin\ntexto supervisor\ntecla Tab\ntexto supervisor\ntecla Return\n"
                   "janela Form2\nhabilitado Cmd_Vendas\n";
    if (nfce)
        t += "foco Cmd_InicioDia\ntecla Space\njanela QPrintDialog\ntecla Escape\n"
             "janela QMessageBox\ntecla Return\njanela Form2\n";
    t += "foco Cmd_Vendas\ntecla Space\n"
         "janela frmVendaItem\ntexto 99999999*\njanela QMessageBox\ntecla Return\n"
         "janela frmVendaItem\ntexto 1\ntecla Return\ntexto 2\ntecla Return\ntecla F1\n"
         "janela frmFinalizadora\ntexto 5000\ntecla Return\n"
         "janela frmFechaCupom\ntecla Escape\n"
         "janela frmVendaItem\ntecla Escape\njanela QMessageBox\ntecla S\n"
         "janela Form2\ntecla Escape\njanela QMessageBox\ntecla S\n";
    return t;
}

struct ResultadoCaminho {
    int saida = -1;
    QString texto;
};

QString raizCaminho() { return ::lumivo::teste::pastaFontes(); }

QString buildCaminho() {
    QString peers = ::lumivo::teste::pastaPares();
    return peers.chopped(static_cast<qsizetype>(QStringLiteral("/tests/peers").size()));
}

ResultadoCaminho rodaScript(const QString& tecnologia, const QString& dados, const QString& teclas) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LUMIVO_TECNOLOGIA"), tecnologia);
    env.insert(QStringLiteral("LUMIVO_DADOS"), dados);
    env.insert(QStringLiteral("LUMIVO_BUILD_DIR"), buildCaminho());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"), {raizCaminho() + QStringLiteral("/scripts/run.sh"), QStringLiteral("--teclas"), teclas});
    ResultadoCaminho r;
    // The playback itself gives up on a window that never comes (exit 3); this only guards
    // against a script that hangs outside the program.
    if (!p.waitForFinished(240000)) {
        p.kill();
        p.waitForFinished(5000);
        r.texto = QStringLiteral("run.sh não terminou: ") + QString::fromLocal8Bit(p.readAll());
        return r;
    }
    r.saida = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.texto = QString::fromLocal8Bit(p.readAll());
    return r;
}

// The keys go to a file beside the data folder `dir`/dados, which the script makes afresh.
ResultadoCaminho rodaTeclas(const QString& tecnologia, const QTemporaryDir& dir, const QByteArray& teclas) {
    const QString arquivo = dir.filePath(QStringLiteral("teclas.txt"));
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(teclas) != teclas.size())
        return {-1, QStringLiteral("teclas não gravadas: ") + arquivo};
    f.close();
    return rodaScript(tecnologia, dir.filePath(QStringLiteral("dados")), arquivo);
}

struct LinhasCaminho {
    QList<QVariantList> linhas;
    QString erro;
};

LinhasCaminho leCaminho(const QString& banco, const QString& sql) {
    LinhasCaminho r;
    const QString nome = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        db.setDatabaseName(banco);
        if (!db.open()) {
            r.erro = db.lastError().text();
        } else {
            QSqlQuery q(db);
            if (!q.exec(sql))
                r.erro = q.lastError().text();
            while (q.next()) {
                QVariantList l;
                for (int i = 0; i < q.record().count(); ++i)
                    l << q.value(i);
                r.linhas << l;
            }
        }
    }
    QSqlDatabase::removeDatabase(nome);
    return r;
}

class CaminhoExecucao : public ::testing::TestWithParam<const char*> {};

TEST_P(CaminhoExecucao, PastaNovaVendeDoisProdutosComTrocoEEncerraOsPares) {
    const bool nfce = QLatin1String(GetParam()) == QLatin1String("NFCE");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString dados = dir.filePath(QStringLiteral("dados"));
    const ResultadoCaminho r = rodaTeclas(QString::fromLatin1(GetParam()), dir, teclasPrimeiraVenda(nfce));
    ASSERT_EQ(r.saida, 0) << r.texto.toStdString();

    const QString banco = QDir(dados).filePath(QStringLiteral("if.db"));
    // The demonstration products carry the tax-situation text the product editor stores with
    // their index, the rate of that slot in the rate table the sale charges by, so the product
    // search's ST column shows what the receipt prints.
    const LinhasCaminho situacoes = leCaminho(
        banco, QStringLiteral("SELECT P.Situacao_Tributaria, A.VALOR FROM PRODUTOS P LEFT JOIN PARAMETROS A ON "
                              "A.DESCRICAO = 'ALIQUOTA' || CAST(CAST(P.ST AS INTEGER) AS TEXT) ORDER BY P.CODIGO"));
    ASSERT_EQ(situacoes.linhas.size(), 5) << situacoes.erro.toStdString();
    const QStringList esperadas{"T18,00", "T12,00", "T18,00", "F1", "I1"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(situacoes.linhas[i][0].toString(), esperadas[i]);
        if (i < 3) {
            EXPECT_EQ(situacoes.linhas[i][1].toString(), esperadas[i]) << "the rate table's slot";
        }
    }
    // The folder can sign its fiscal files: the installer step kept the EAD pair, the modulus
    // whole in lumivo.ini.
    QFile ini(QDir(dados).filePath(QStringLiteral("lumivo.ini")));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly)) << r.texto.toStdString();
    const QString textoIni = QString::fromLatin1(ini.readAll());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("(^|\\n)ChavePublicaEAD=[0-9A-F]{256}\\r?\\n")).match(textoIni).hasMatch())
        << textoIni.toStdString();
    EXPECT_TRUE(r.texto.contains(QLatin1String("Chaves EAD gravadas."))) << r.texto.toStdString();

    const LinhasCaminho cupom = leCaminho(banco, QStringLiteral("SELECT Cod_Cupom, Valor_Liquido FROM Tb_Cupom"));
    ASSERT_TRUE(cupom.erro.isEmpty()) << cupom.erro.toStdString();
    ASSERT_EQ(cupom.linhas.size(), 1) << r.texto.toStdString();
    // 24,90 + 8,49
    EXPECT_DOUBLE_EQ(cupom.linhas[0][1].toDouble(), 33.39);
    const LinhasCaminho itens =
        leCaminho(banco, QStringLiteral("SELECT Cod_Produto, QD, Valor_Venda FROM Tb_ItemXCupom ORDER BY Id_Item"));
    ASSERT_EQ(itens.linhas.size(), 2) << itens.erro.toStdString();
    EXPECT_EQ(itens.linhas[0][0].toLongLong(), 1);
    EXPECT_EQ(itens.linhas[1][0].toLongLong(), 2);
    // The refused quantity did not stay for the item after it.
    EXPECT_DOUBLE_EQ(itens.linhas[0][1].toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(itens.linhas[1][1].toDouble(), 1.0);
    const LinhasCaminho pagos = leCaminho(banco, QStringLiteral("SELECT Finalizadora, Valor FROM Tb_FinalizadoraXCupom"));
    ASSERT_EQ(pagos.linhas.size(), 1) << pagos.erro.toStdString();
    // The printer records the cash handed over; the NFC-e mode what stays after the change, the
    // note carrying both (below).
    EXPECT_DOUBLE_EQ(pagos.linhas[0][1].toDouble(), nfce ? 33.39 : 50.0);

    // One device throughout: the receipt row carries the device row's model and user and a till,
    // and its document number in the counters' one stored form (in NFC-e mode the note's own
    // number, 1 in a fresh folder), as its payment row does.
    const LinhasCaminho dispositivo = leCaminho(banco, QStringLiteral("SELECT Modelo, Usuario FROM Tb_ECF"));
    const LinhasCaminho linha = leCaminho(
        banco, QStringLiteral("SELECT c.Modelo, c.Usuario, c.CX, c.COO, f.COO FROM Tb_Cupom c JOIN "
                              "Tb_FinalizadoraXCupom f ON f.CCF = c.CCF"));
    ASSERT_EQ(dispositivo.linhas.size(), 1) << dispositivo.erro.toStdString();
    ASSERT_EQ(linha.linhas.size(), 1) << linha.erro.toStdString();
    EXPECT_EQ(linha.linhas[0][0].toString().trimmed(), dispositivo.linhas[0][0].toString().trimmed());
    EXPECT_EQ(linha.linhas[0][1].toString(), dispositivo.linhas[0][1].toString());
    EXPECT_FALSE(linha.linhas[0][2].toString().trimmed().isEmpty()) << "the till";
    const QString coo = linha.linhas[0][3].toString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{6}$")).match(coo).hasMatch()) << coo.toStdString();
    EXPECT_EQ(linha.linhas[0][4].toLongLong(), coo.toLongLong());
    if (nfce) {
        EXPECT_EQ(coo, QStringLiteral("000001"));
    }

    if (nfce) {
        // The simulator authorised the note (status 100) and its DANFE went to the PDF the
        // terminal's settings name.
        QFile notas(QDir(dados).filePath(QStringLiteral("nfce-demonstracao/notas.txt")));
        ASSERT_TRUE(notas.open(QIODevice::ReadOnly)) << r.texto.toStdString();
        const QStringList linhas = QString::fromLatin1(notas.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(linhas.size(), 1);
        EXPECT_TRUE(linhas[0].endsWith(QLatin1String(" 100"))) << linhas[0].toStdString();
        const QString chave = linhas[0].section(QLatin1Char(' '), 0, 0);
        QFile xml(QDir(dados).filePath(QStringLiteral("Xml/%1-nfce.xml").arg(chave)));
        ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
        const QByteArray nota = xml.readAll();
        EXPECT_TRUE(nota.contains("<vNF>33.39</vNF>"));
        // The demonstration company is of the Simples Nacional (stored as '1'): its items' CSOSN fit.
        EXPECT_TRUE(nota.contains("<CRT>1</CRT>"));
        // One figure of approximate taxes (34,6 % of each item: 8,62 + 2,94): the items', the
        // note's and the consumer text's, in the note's and the paper's forms.
        EXPECT_TRUE(nota.contains("<vTotTrib>8.62</vTotTrib>"));
        EXPECT_TRUE(nota.contains("<vTotTrib>2.94</vTotTrib>"));
        EXPECT_TRUE(nota.contains("<vTotTrib>11.56</vTotTrib>"));
        EXPECT_TRUE(nota.contains("Valor Aproximado dos Tributos R$ 11,56 Fonte IBPT")) << nota.toStdString();
        EXPECT_TRUE(nota.contains("<vPag>50.00</vPag></detPag><vTroco>16.61</vTroco>"));
        QFile danfe(QDir(dados).filePath(QStringLiteral("danfe/danfe.pdf")));
        ASSERT_TRUE(danfe.open(QIODevice::ReadOnly));
        EXPECT_TRUE(danfe.read(5) == "%PDF-");
    } else {
        // The stand-in printed the company's header, as its installer programmed it.
        const QString tec = QString::fromLatin1(GetParam());
        const QString rolo = tec == QLatin1String("BEMATECH") ? QStringLiteral("plataforma/BemaFI32-bobina.txt")
                             : tec == QLatin1String("DARUMA") ? QStringLiteral("plataforma/Daruma32-bobina.txt")
                             : tec == QLatin1String("YANCO")  ? QStringLiteral("serial/memoria/Yanco-bobina.txt")
                                                              : QStringLiteral("serial/memoria/NCR-bobina.txt");
        QFile bobina(QDir(dados).filePath(rolo));
        ASSERT_TRUE(bobina.open(QIODevice::ReadOnly)) << bobina.fileName().toStdString();
        const QString impresso = QString::fromUtf8(bobina.readAll());
        EXPECT_TRUE(impresso.contains(QLatin1String("MERCADINHO DEMONSTRACAO LTDA"))) << impresso.left(600).toStdString();
        EXPECT_TRUE(impresso.contains(QLatin1String("CNPJ 11.222.333/0001-81")));
        EXPECT_FALSE(impresso.contains(QLatin1String("LOJA VIRTUAL")));
    }
    // The units the demonstration products use are registered.
    const LinhasCaminho unidades = leCaminho(banco, QStringLiteral("SELECT COUNT(*) FROM PRODUTOS WHERE UN NOT IN "
                                                                   "(SELECT Sigla_UN FROM Tb_UN)"));
    ASSERT_EQ(unidades.linhas.size(), 1) << unidades.erro.toStdString();
    EXPECT_EQ(unidades.linhas[0][0].toInt(), 0);

    // Every peer the script noted is gone once the program has ended.
    QFile pares(QDir(dados).filePath(QStringLiteral("pares.pid")));
    if (pares.open(QIODevice::ReadOnly)) {
        const QStringList pids = QString::fromLatin1(pares.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const bool serial = QLatin1String(GetParam()) == QLatin1String("YANCO") || QLatin1String(GetParam()) == QLatin1String("NCR");
        EXPECT_EQ(pids.size(), serial ? 2 : 1); // socat and the printer simulator, or the tax authority's
        for (const QString& pid : pids)
            EXPECT_NE(::kill(static_cast<pid_t>(pid.toInt()), 0), 0) << "par ainda vivo: " << pid.toStdString();
    } else {
        EXPECT_TRUE(QLatin1String(GetParam()) == QLatin1String("BEMATECH") || QLatin1String(GetParam()) == QLatin1String("DARUMA"));
    }
}

INSTANTIATE_TEST_SUITE_P(Tecnologias, CaminhoExecucao, ::testing::Values("BEMATECH", "DARUMA", "YANCO", "NCR", "NFCE"));

// Two receipts from a fresh start on each printer, the first one right after the sale screen
// loads: each ends with the same closing lines, once each and in the device's order, every one on
// its own line of the roll.
struct RodapeEsperado {
    const char* tecnologia;
    const char* rolo;
    QStringList ordem; // the closing lines of one receipt as they come on the roll
};

void PrintTo(const RodapeEsperado& r, std::ostream* os) { *os << r.tecnologia; }

class RodapeCupom : public ::testing::TestWithParam<RodapeEsperado> {};

TEST_P(RodapeCupom, CadaCupomTerminaComMD5TributosEORodapeUmaVezCada) {
    const RodapeEsperado& p = GetParam();
    // The second receipt is sold after leaving the sale screen and coming back, as a cashier
    // does between customers; the first one right after the screen loads.
    QByteArray teclas = "limite 60000\n"
                        "janela frmLogin\ntexto supervisor\ntecla Tab\ntexto supervisor\ntecla Return\n"
                        "janela Form2\nhabilitado Cmd_Vendas\n";
    for (const char* produto : {"1", "2"})
        teclas += QByteArray("janela Form2\nfoco Cmd_Vendas\ntecla Space\njanela frmVendaItem\ntexto ") + produto +
                  "\ntecla Return\ntecla F1\njanela frmFinalizadora\ntexto 5000\ntecla Return\n"
                  "janela frmFechaCupom\ntecla Escape\njanela frmVendaItem\ntecla Escape\njanela QMessageBox\ntecla S\n";
    teclas += "janela Form2\ntecla Escape\njanela QMessageBox\ntecla S\n";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString dados = dir.filePath(QStringLiteral("dados"));
    const ResultadoCaminho r = rodaTeclas(QString::fromLatin1(p.tecnologia), dir, teclas);
    ASSERT_EQ(r.saida, 0) << r.texto.toStdString();

    QFile bobina(QDir(dados).filePath(QString::fromLatin1(p.rolo)));
    ASSERT_TRUE(bobina.open(QIODevice::ReadOnly)) << bobina.fileName().toStdString();
    const QString impresso = QString::fromUtf8(bobina.readAll());
    EXPECT_FALSE(impresso.contains(u'\\')) << impresso.toStdString();
    const QRegularExpression md5(QStringLiteral("^MD-5: [0-9A-F]{32}$"));
    const QRegularExpression tributos(QStringLiteral("^Val Aprox dos Tributos:R\\$\\d+,\\d\\d\\([\\d,]+%\\)Fonte IBPT$"));
    // Each closing line named by what it is; the approximate taxes may take two lines of a
    // narrow roll.
    QStringList achadas;
    const QStringList linhas = impresso.split(u'\n');
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const QString l = linhas[i].trimmed();
        if (l.contains(QLatin1String("MD-5"))) {
            EXPECT_TRUE(md5.match(l).hasMatch()) << l.toStdString();
            achadas << QStringLiteral("MD-5");
        } else if (l.startsWith(QLatin1String("Val Aprox"))) {
            const QString t = i + 1 < linhas.size() && linhas[i + 1].startsWith(u'(') ? l + linhas[i + 1].trimmed() : l;
            EXPECT_TRUE(tributos.match(t).hasMatch()) << t.toStdString();
            achadas << QStringLiteral("TRIBUTOS");
        } else if (l.contains(QLatin1String("OBRIGADO")) || l.contains(QLatin1String("PREFERENCIA")) ||
                   l.contains(QLatin1String("VOLTE SEMPRE"))) {
            achadas << l;
        }
    }
    EXPECT_EQ(achadas.join(QLatin1String(" | ")).toStdString(), (p.ordem + p.ordem).join(QLatin1String(" | ")).toStdString())
        << impresso.toStdString();
}

const QStringList md5Primeiro{"MD-5", "TRIBUTOS", "OBRIGADO PELA PREFERENCIA", "VOLTE SEMPRE"};

INSTANTIATE_TEST_SUITE_P(
    Impressoras, RodapeCupom,
    ::testing::Values(RodapeEsperado{"BEMATECH", "plataforma/BemaFI32-bobina.txt", md5Primeiro},
                      // The library prints the MD-5 line it keeps after the text of the close.
                      RodapeEsperado{"DARUMA", "plataforma/Daruma32-bobina.txt",
                                     {"TRIBUTOS", "OBRIGADO PELA PREFERENCIA", "VOLTE SEMPRE", "MD-5"}},
                      RodapeEsperado{"YANCO", "serial/memoria/Yanco-bobina.txt", md5Primeiro},
                      RodapeEsperado{"NCR", "serial/memoria/NCR-bobina.txt", md5Primeiro}),
    [](const ::testing::TestParamInfo<RodapeEsperado>& i) { return std::string(i.param.tecnologia); });

} // namespace
