// Sintegra record 61 written through the fiscal-file writer: the worked example of 05/03 byte for
// byte, the computed rows of the valid items beside the hand-typed rows (the "SIM" zero form among
// them), every line checked by a reader written from the official layout, the staging empty after
// every run and the hand-typed rows kept, a value too wide stopping the file with the day named,
// and the invoices read from the server the run checked, never from another file when it is away.

#include "sintegra/Registro61.h"
#include "NF2Teste.h"
#include "base/ConectaBancos.h"
#include "support/Fixtures.h"
#include "support/LinhasBanco.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

namespace lumivo::teste {
namespace {

using ArquivoFiscal::Codificacao;
using ArquivoFiscal::EscritorArquivoFiscal;

void itemR61(const QSqlDatabase& db, qint64 nf, const QDate& dia, const char* valor, int st, int status = 0) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO Tb_NF2XItem (NF, Data, CODIGO, Descricao, QD, Valor_Unit, Valor_Total, ST, "
                             "Status, ID_Prod, UN) VALUES (:nf, :d, 1, 'PRODUTO', 1, :v, :v, :st, :s, 1, 'UN')"));
    q.bindValue(QStringLiteral(":nf"), nf);
    q.bindValue(QStringLiteral(":d"), dia);
    q.bindValue(QStringLiteral(":v"), QString::fromLatin1(valor));
    q.bindValue(QStringLiteral(":st"), st);
    q.bindValue(QStringLiteral(":s"), status);
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
}

// A day row as the day-summary window stores it.
void manualR61(const QSqlDatabase& db, const QDate& dia, qint64 ini, qint64 fim, const QString& cf, const char* total,
               const char* bc, const char* st, const char* icms, const char* iff, const char* outras) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO Tb_61 (Data_Mov, NF_Ini, NF_Fim, CF, Total, BC, ST, Valor_ICMS, IFF, Outras) "
                             "VALUES (:d, :i, :f, :cf, :t, :bc, :st, :icms, :iff, :o)"));
    q.bindValue(QStringLiteral(":d"), dia);
    q.bindValue(QStringLiteral(":i"), ini);
    q.bindValue(QStringLiteral(":f"), fim);
    q.bindValue(QStringLiteral(":cf"), cf);
    q.bindValue(QStringLiteral(":t"), QString::fromLatin1(total));
    q.bindValue(QStringLiteral(":bc"), QString::fromLatin1(bc));
    q.bindValue(QStringLiteral(":st"), QString::fromLatin1(st));
    q.bindValue(QStringLiteral(":icms"), QString::fromLatin1(icms));
    q.bindValue(QStringLiteral(":iff"), QString::fromLatin1(iff));
    q.bindValue(QStringLiteral(":o"), QString::fromLatin1(outras));
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
}

struct ExecucaoR61 {
    bool ok = false;
    QString mensagem;
    qint64 total = -1;
    QByteArray arquivo;
    bool existe = false;
};

ExecucaoR61 geraR61(AmbienteTeste& a, const QDate& inicio = QDate(2024, 3, 1), const QDate& fim = QDate(2024, 3, 31)) {
    ExecucaoR61 r;
    const QString caminho = a.pasta.arquivo(QStringLiteral("032024.TXT"));
    EscritorArquivoFiscal arq(caminho, Codificacao::Ascii);
    EXPECT_TRUE(arq.abrir()) << arq.erro().toStdString();
    r.ok = Sintegra::GeraRegistro61(a.ctx, arq, inicio, fim, r.total, r.mensagem);
    if (r.ok) {
        EXPECT_TRUE(arq.concluir(nullptr, ArquivoFiscal::Assinatura::Nenhuma)) << arq.erro().toStdString();
    }
    QFile f(caminho);
    r.existe = f.exists();
    if (f.open(QIODevice::ReadOnly))
        r.arquivo = f.readAll();
    return r;
}

QSqlDatabase localR61(const AmbienteTeste& a) { return Banco::conexao(Funcoes_Genericas::FonteLocal(a.ctx)); }

int stagingR61(const AmbienteTeste& a) { return linhasSql(localR61(a), QStringLiteral("SELECT COUNT(*) FROM Tb_61_Sintegra"))[0].toInt(); }

TEST(Registro61, ExemploDoDiaCincoDeMarco) {
    AmbienteTeste a;
    const QSqlDatabase db = localR61(a);
    const QDate d(2024, 3, 5);
    itemR61(db, 120, d, "10.00", 17);
    itemR61(db, 118, d, "5.00", 17);
    itemR61(db, 119, d, "2.50", 12);
    const ExecucaoR61 r = geraR61(a);
    ASSERT_TRUE(r.ok) << r.mensagem.toStdString();
    EXPECT_EQ(r.total, 2);
    const QByteArray esperado = (linhaR61("20240305", "000118", "000120", 1750, 250, 30, 0, 0, "1200") + "\r\n" +
                                 linhaR61("20240305", "000118", "000120", 1750, 1500, 255, 0, 0, "1700") + "\r\n")
                                    .toLatin1();
    EXPECT_EQ(r.arquivo, esperado);
    QStringList linhas;
    EXPECT_EQ(confereLinhasR61(r.arquivo, linhas), QString());
    EXPECT_EQ(stagingR61(a), 0);
}

TEST(Registro61, CalculadasEDigitadasLadoALado) {
    AmbienteTeste a;
    const QSqlDatabase db = localR61(a);
    const QDate d3(2024, 3, 3), d5(2024, 3, 5), d9(2024, 3, 9), d20(2024, 3, 20);
    itemR61(db, 7, d3, "12.50", 7);
    itemR61(db, 8, d3, "99.99", 17, 1);  // a cancelled invoice's item counts nowhere
    itemR61(db, 9, d5, "4.00", 0);       // exempt only: the day still gets its row
    itemR61(db, 10, d9, "100.00", 17);
    itemR61(db, 11, d9, "4.00", 0);
    itemR61(db, 12, d9, "50.00", 18);   // a rate outside the usual list gets its own row
    itemR61(db, 13, QDate(2024, 4, 1), "1.00", 17); // outside the period
    manualR61(db, d3, 1, 2, QStringLiteral("NÃO"), "10.00", "10.00", "12.00", "1.20", "0", "0");
    manualR61(db, d20, 30, 31, QStringLiteral(" SIM "), "80.00", "80.00", "17.00", "13.60", "0", "0");
    manualR61(db, d20, 32, 33, QStringLiteral("sim"), "5.00", "5.00", "7.00", "0.35", "0", "1.00");

    const ExecucaoR61 r = geraR61(a);
    ASSERT_TRUE(r.ok) << r.mensagem.toStdString();
    QStringList linhas;
    ASSERT_EQ(confereLinhasR61(r.arquivo, linhas), QString());
    EXPECT_EQ(linhas, (QStringList{
                          linhaR61("20240303", "000007", "000007", 1250, 1250, 88, 0, 0, "0700"),
                          linhaR61("20240303", "000001", "000002", 1000, 1000, 120, 0, 0, "1200"),
                          linhaR61("20240305", "000009", "000009", 400, 0, 0, 400, 0, "0000"),
                          linhaR61("20240309", "000010", "000012", 15400, 10000, 1700, 400, 0, "1700"),
                          linhaR61("20240309", "000010", "000012", 15400, 5000, 900, 400, 0, "1800"),
                          linhaR61("20240320", "000030", "000031", 0, 0, 0, 0, 0, "0000"),
                          linhaR61("20240320", "000032", "000033", 500, 500, 35, 0, 100, "0700"),
                      }));
    EXPECT_EQ(r.total, 7);
    // The run leaves its staging empty and the hand-typed rows where they were.
    EXPECT_EQ(stagingR61(a), 0);
    EXPECT_EQ(linhasSql(db, QStringLiteral("SELECT COUNT(*) FROM Tb_61")), QStringList{"3"});

    // A second run writes the same lines.
    const ExecucaoR61 outra = geraR61(a);
    EXPECT_EQ(outra.arquivo, r.arquivo);

    // An empty period: no line, nothing to count.
    const ExecucaoR61 vazio = geraR61(a, QDate(2024, 2, 1), QDate(2024, 2, 29));
    ASSERT_TRUE(vazio.ok);
    EXPECT_EQ(vazio.total, 0);
    EXPECT_TRUE(vazio.arquivo.isEmpty());
}

TEST(Registro61, ValorLargoDemaisParaOArquivo) {
    struct Caso {
        const char* nome;
        qint64 nf;
        const char* valor;
    };
    const Caso casos[] = {{"número acima de 999999", 1000000, "1.00"},
                          {"total acima de 13 dígitos", 5, "100000000000.00"}};
    for (const Caso& c : casos) {
        AmbienteTeste a;
        const QSqlDatabase db = localR61(a);
        itemR61(db, 4, QDate(2024, 3, 2), "1.00", 17);
        itemR61(db, c.nf, QDate(2024, 3, 14), c.valor, 17);
        // An earlier file of the month stays as it was.
        QFile antigo(a.pasta.arquivo(QStringLiteral("032024.TXT")));
        ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
        antigo.write("anterior\r\n");
        antigo.close();
        const ExecucaoR61 r = geraR61(a);
        EXPECT_FALSE(r.ok) << c.nome;
        EXPECT_TRUE(r.mensagem.startsWith(QStringLiteral("Registro 61 do dia 14/03/2024: "))) << r.mensagem.toStdString();
        EXPECT_EQ(r.arquivo, QByteArray("anterior\r\n")) << c.nome;
        EXPECT_EQ(stagingR61(a), 0) << c.nome;
    }
}

TEST(Registro61, NotasDoServidorDaExecucao) {
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor s;
    ASSERT_TRUE(s.ok()) << s.erro().toStdString();
    AmbienteTeste a;
    PastaDados dados;
    a.g.ModoRede = true;
    a.g.PathDados = dados.caminho();
    a.g.ServidorBD = s.config();
    const QDate d(2024, 3, 5);
    itemR61(s.banco(), 118, d, "10.00", 17);
    itemR61(dados.banco(), 50, d, "3.00", 12);
    itemR61(localR61(a), 60, d, "9.99", 7); // the program folder's items are not the invoices' home

    a.g.IPServidor = QStringLiteral("127.0.0.1");
    const ExecucaoR61 servidor = geraR61(a);
    ASSERT_TRUE(servidor.ok) << servidor.mensagem.toStdString();
    EXPECT_EQ(servidor.arquivo, (linhaR61("20240305", "000118", "000118", 1000, 1000, 170, 0, 0, "1700") + "\r\n").toLatin1());

    // A ping that fails is not the run's check: the run reads the server it checked, never the data
    // folder's copy, where the invoice window does not write.
    a.g.IPServidor.clear();
    const ExecucaoR61 semPing = geraR61(a);
    ASSERT_TRUE(semPing.ok) << semPing.mensagem.toStdString();
    EXPECT_EQ(semPing.arquivo, servidor.arquivo);

    // No server in network mode: a message and no file, never a quieter source.
    a.g.ServidorBD.host.clear();
    const ExecucaoR61 semServidor = geraR61(a);
    EXPECT_FALSE(semServidor.ok);
    EXPECT_TRUE(semServidor.mensagem.startsWith(QStringLiteral("Servidor não respondeu"))) << semServidor.mensagem.toStdString();
    EXPECT_EQ(semServidor.arquivo, servidor.arquivo); // the earlier file as it was
}

} // namespace
} // namespace lumivo::teste
