// Start of the fiscal day and the return-file capture, on the Bematech library stand-in loaded
// for real and a real if.db.

#include "device/Comandos_Impressora.h"
#include "device/ImpressoraBiblioteca.h"
#include "fiscalday/Grava_Reducao_Z_Retorno.h"
#include "fiscalday/Inicio_Dia.h"
#include "fiscalops/OperacoesFiscais.h"
#include "salerecord/ReplicacaoTeste.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace lumivo::teste {
namespace {

const QString kSerieInicio = QStringLiteral("SERIE0000000000001");

class InicioDia : public ImpressoraBiblioteca {
protected:
    InicioDia() : ImpressoraBiblioteca(true) {}

    void SetUp() override {
        ImpressoraBiblioteca::SetUp();
        apontaCursoresVenda(a);
        // "C:\" of the program and of the library are one folder.
        a.amb.raizWindows = tmp.filePath(QStringLiteral("C"));
        a.g.ModeloECF = QStringLiteral("MP-20 FI II");
        a.g.MFAdicional = QStringLiteral("A ");
        a.g.NumeroUsuarioECF = QStringLiteral(" 3 ");
    }

    // The printer's memory with these counters, written before the library first reads it.
    void contadores(int coo, qint64 grandeTotal, int crz) {
        {
            auto m = memoria("BemaFI32");
            ASSERT_EQ(m->leituraX(), ecfvirtual::Erro::Nenhum);
        }
        QFile f(tmp.filePath(QStringLiteral("BemaFI32.mem")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
        f.close();
        QJsonObject c = o[QStringLiteral("contadores")].toObject();
        c[QStringLiteral("coo")] = coo;
        c[QStringLiteral("crz")] = crz;
        o[QStringLiteral("contadores")] = c;
        o[QStringLiteral("grandeTotal")] = double(grandeTotal);
        o[QStringLiteral("grandeTotalInicioDia")] = double(grandeTotal);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QJsonDocument(o).toJson());
    }

    QSqlDatabase local() const { return a.pasta.banco(); }
    // The device's Tb_Z rows: "Z|Data_Z|CX|COO_INI|COO_Fin|GT_Inicial".
    QStringList linhasZ() const {
        QSqlQuery q(local());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT Z, Data_Z, CX, COO_INI, COO_Fin, GT_Inicial, Serie_IF FROM Tb_Z "
                                          "ORDER BY Cod_Z")));
        QStringList r;
        while (q.next())
            r << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                             q.value(4).toString(), q.value(5).toString(), q.value(6).toString()}
                     .join(u'|');
        return r;
    }
    void linhaZ(const QString& z, const QVariant& cooFin, const QDate& data = QDate(2026, 12, 16)) {
        executaSql(local(), QStringLiteral("INSERT INTO Tb_Z (Z, Serie_IF, Data_Z, COO_INI, COO_Fin) VALUES (?, ?, ?, "
                                           "'000001', ?)"),
                   {z, kSerieInicio, data, cooFin});
    }
    QString retorno() const { return a.amb.caminhoWindows(QStringLiteral("C:\\Retorno.txt")); }
};

QVariant semValor() { return QVariant(QMetaType(QMetaType::QString)); }

struct CasoInicio {
    const char* nome;
    int coo;
    qint64 grandeTotal; // cents
    int crz;
    const char* relogio;
    const char* esperado; // the Tb_Z row after the start of day, without the serial
};

class TabelaInicioDia : public InicioDia, public ::testing::WithParamInterface<CasoInicio> {};

TEST_P(TabelaInicioDia, CreatesTheNextReductionsRowOnce) {
    const CasoInicio& c = GetParam();
    configurar(QLatin1String(c.relogio));
    contadores(c.coo, c.grandeTotal, c.crz);
    usarBematech();
    a.g.NumeroSerieECF.clear();
    Sintegra::Inicio_Dia(a.ctx);
    const QStringList esperado{QLatin1String(c.esperado) + u'|' + kSerieInicio};
    EXPECT_EQ(linhasZ(), esperado);
    EXPECT_EQ(a.status.historico, QStringList({"Aguarde... Gravando Inicio do Dia", "OK"}));
    // A second start on the same printer day writes nothing.
    Sintegra::Inicio_Dia(a.ctx);
    EXPECT_EQ(linhasZ(), esperado);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, TabelaInicioDia,
    ::testing::Values(CasoInicio{"NovaImpressora", 0, 0, 0, "2026-12-16T10:00:00", "000001|2026-12-16|0001|000001||0"},
                      // The fifth of March stays the fifth of March; COO 123 opens the day at 124;
                      // an 18-digit grand total ending in 567 is 5.67.
                      CasoInicio{"Contadores", 123, 567, 4, "2026-03-05T09:00:00", "000005|2026-03-05|0001|000124||5.67"}),
    [](const ::testing::TestParamInfo<CasoInicio>& p) { return std::string(p.param.nome); });

TEST_F(InicioDia, AnyRowOfTheNextReductionStopsTheInsert) {
    contadores(10, 0, 2);
    usarBematech();
    linhaZ(QStringLiteral("000003"), QStringLiteral("000020")); // closed already
    Sintegra::Inicio_Dia(a.ctx);
    EXPECT_EQ(linhasZ(), QStringList({"000003|2026-12-16||000001|000020||" + kSerieInicio}));
}

TEST_F(InicioDia, FailedReadingsWriteNoRowAndSaySo) {
    struct Caso {
        const char* falha;
        const char* status;
    };
    const Caso casos[] = {
        {"Desligada=1", "ERRO"},
        {"Bematech_FI_NumeroSerieMFD=0", "Inicio do Dia não gravado: número de série do ECF não lido"},
        {"Bematech_FI_NumeroCupom=0", "Inicio do Dia não gravado: COO não lido"},
        {"Bematech_FI_GrandeTotal=0", "Inicio do Dia não gravado: grande total não lido"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.falha);
        configurar(QStringLiteral("2026-12-16T10:00:00"), QStringLiteral("[Falhas]\n") + QLatin1String(c.falha));
        usarBematech();
        a.g.NumeroSerieECF = QStringLiteral("Erro");
        a.status.historico.clear();
        Sintegra::Inicio_Dia(a.ctx);
        EXPECT_TRUE(linhasZ().isEmpty());
        EXPECT_EQ(a.status.historico.value(1), QString::fromUtf8(c.status));
        bema->descarregar();
    }
}

// Exactly one open row of the printer's last reduction is a reduction never captured: the
// model chooses how it is completed.
TEST_F(InicioDia, PendingReductionByModel) {
    contadores(30, 0, 7);
    usarBematech();
    a.g.NumeroSerieECF = kSerieInicio;
    linhaZ(QStringLiteral("000007"), semValor());

    // The detail-memory models ask the library for the reduction's data; this memory holds a
    // counter with no reduction behind it, so the capture finds no reduction date.
    const QString semReducao = QStringLiteral("Redução Z pendente: data da redução não lida");
    a.g.ModeloECF = QStringLiteral("FS600");
    a.g.ModeloECFInformado.clear();
    EXPECT_EQ(Sintegra::Grava_Z_Pendente(a.ctx).toStdString(), semReducao.toStdString());
    EXPECT_EQ(a.g.ModeloECFInformado, "FS600");

    a.g.ModeloECF = QStringLiteral("MP-4000 TH FI");
    a.g.ModeloECFInformado.clear();
    EXPECT_EQ(Sintegra::Grava_Z_Pendente(a.ctx).toStdString(), semReducao.toStdString());
    EXPECT_EQ(a.g.ModeloECFInformado, "MP-4000 TH FI") << "read from the printer";

    // Any other model goes to the return file, which it does not ask the library for.
    a.g.ModeloECF = QStringLiteral("MP-3000 TH FI");
    EXPECT_EQ(Sintegra::Grava_Z_Pendente(a.ctx), "Redução Z pendente: arquivo de retorno da impressora não encontrado");
    EXPECT_FALSE(QFile::exists(retorno()));

    // Two open rows of that reduction: nothing is completed, not even the library's records.
    linhaZ(QStringLiteral("000007"), semValor());
    a.g.ModeloECF = QStringLiteral("MP-20 FI II");
    Sintegra::Inicio_Dia(a.ctx);
    EXPECT_FALSE(QFile::exists(retorno()));
    EXPECT_EQ(linhasZ().size(), 3) << "the two pending rows and the next day's";
}

// A day started in the morning whose reduction was made but never captured (the program stopped
// right after it), made before or after midnight, and the next start of day just before or just
// after midnight: the pending day is captured either way, by both captures.
struct CasoMeiaNoite {
    const char* nome;
    const char* modelo;
    const char* reducao; // when the reduction was made
    const char* inicio;  // the next start of day
};

class MeiaNoite : public InicioDia, public ::testing::WithParamInterface<CasoMeiaNoite> {
protected:
    // The printer's and the computer's clocks at `quando`, the library loaded afresh.
    void relogio(const char* quando) {
        if (bema)
            bema->descarregar();
        configurar(QLatin1String(quando));
        a.relogio.definir(QDateTime::fromString(QLatin1String(quando), Qt::ISODate));
        usarBematech();
    }
};

TEST_P(MeiaNoite, PendingDayIsCapturedAtTheNextStart) {
    const CasoMeiaNoite& c = GetParam();
    const QString modelo = QLatin1String(c.modelo);
    relogio("2026-12-16T08:00:00");
    a.g.ModeloECF = modelo;
    ASSERT_EQ(Comandos_Impressora::InicioDia(a.ctx, QStringLiteral("SUPERVISOR")), "OK");
    ASSERT_NO_FATAL_FAILURE(vendeCupomBematech());
    relogio(c.reducao);
    ASSERT_EQ(bema->Bematech_FI_ReducaoZ("", ""), 1);

    // The next run: nothing kept in memory.
    relogio(c.inicio);
    a.g = EstadoGlobal{};
    a.g.TecnologiaECF = QStringLiteral("BEMATECH");
    a.g.ModeloECF = modelo;
    a.g.MFAdicional = QStringLiteral("A ");
    a.g.NumeroUsuarioECF = QStringLiteral(" 3 ");
    a.g.TituloSistema = QStringLiteral("Lumivo");
    a.status.historico.clear();
    ASSERT_EQ(Comandos_Impressora::InicioDia(a.ctx, QStringLiteral("SUPERVISOR")), "OK");
    EXPECT_EQ(a.status.historico.last(), "OK") << a.status.historico.join(" | ").toStdString();
    const QStringList z = linhasZ();
    ASSERT_EQ(z.size(), 2) << z.join(u'\n').toStdString();
    EXPECT_FALSE(z[0].section(u'|', 4, 4).isEmpty()) << "the pending day closed: " << z[0].toStdString();
    EXPECT_EQ(valorSql(local(), QStringLiteral("SELECT Data_Mov FROM Tb_Z WHERE Z = '000001'")).toDate(),
              QDate(2026, 12, 16));
    const QDate hoje = QDateTime::fromString(QLatin1String(c.inicio), Qt::ISODate).date();
    EXPECT_TRUE(z[1].startsWith(QStringLiteral("000002|") + hoje.toString(Qt::ISODate))) << z[1].toStdString();
    EXPECT_TRUE(z[1].section(u'|', 4, 4).isEmpty());
}

const CasoMeiaNoite kMeiaNoite[] = {
    {"Detalhe_Z2358_Inicio2359", "MP-4000 TH FI", "2026-12-16T23:58:00", "2026-12-16T23:59:00"},
    {"Detalhe_Z2359_Inicio0001", "MP-4000 TH FI", "2026-12-16T23:59:00", "2026-12-17T00:01:00"},
    {"Detalhe_Z0001_Inicio0002", "MP-4000 TH FI", "2026-12-17T00:01:00", "2026-12-17T00:02:00"},
    {"Retorno_Z2358_Inicio2359", "MP-20 FI II", "2026-12-16T23:58:00", "2026-12-16T23:59:00"},
    {"Retorno_Z2359_Inicio0001", "MP-20 FI II", "2026-12-16T23:59:00", "2026-12-17T00:01:00"},
    {"Retorno_Z0001_Inicio0002", "MP-20 FI II", "2026-12-17T00:01:00", "2026-12-17T00:02:00"},
};
INSTANTIATE_TEST_SUITE_P(Horas, MeiaNoite, ::testing::ValuesIn(kMeiaNoite),
                         [](const ::testing::TestParamInfo<CasoMeiaNoite>& p) { return std::string(p.param.nome); });

// A 126-character record: the fields at their positions, blanks elsewhere.
QString registro(std::initializer_list<std::pair<int, QString>> campos) {
    QString r(126, u' ');
    for (const auto& [inicio, valor] : campos)
        r.replace(inicio - 1, valor.size(), valor);
    return r;
}

QString m60(const QString& data) {
    return registro({{1, "60M"}, {4, data}, {12, kSerieInicio}, {37, "000031"}, {43, "000044"}, {49, "000017"}, {55, "002"},
                     {58, "0000000000000975"}, {74, "0000000001234567"}});
}
QString a60(const QString& st, const QString& valor) {
    return registro({{1, "60A"}, {4, "20261216"}, {12, "  " + kSerieInicio}, {32, st}, {36, valor}});
}

void escreve(const QString& caminho, const QStringList& linhas) {
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const QString& l : linhas)
        f.write(l.toLatin1() + "\r\n");
}

TEST_F(InicioDia, ReturnFileTable) {
    // 18 % is programmed as ISS in slot 2 and as ICMS in slot 3: a 60A rate is ICMS.
    configurar(QStringLiteral("2026-12-16T10:00:00"),
               QStringLiteral("[Aliquotas]\nAliquota1=T0700\nAliquota2=S1800\nAliquota3=T1800\n"));
    contadores(45, 0, 17);
    usarBematech();
    a.g.NumeroSerieECF = kSerieInicio;
    a.g.DataECF = QStringLiteral("16/12/2026");
    a.g.ModeloECF = QStringLiteral(" MP-2100 TH ");
    const QString log = a.amb.caminhoWindows(QStringLiteral("Log\\") + kSerieInicio + QStringLiteral("16122026.txt"));

    // The 60M date differs from the open row's day: the row stays pending and takes no 60A row.
    linhaZ(QStringLiteral("000017"), semValor(), QDate(2026, 12, 15));
    escreve(retorno(), {m60("20261216"), a60("1800", "000000000250 ")});
    EXPECT_EQ(Sintegra::Grava_Reducao_Z_Retorno(a.ctx), "Redução Z pendente: registro 60M não confere com o dia aberto");
    EXPECT_EQ(valorSql(local(), QStringLiteral("SELECT COUNT(*) FROM Tb_Z WHERE COO_Fin IS NULL")).toInt(), 1);
    EXPECT_EQ(valorSql(local(), QStringLiteral("SELECT COUNT(*) FROM Tb_60A")).toInt(), 0);
    // The file is the only source of that reduction's records: it stays until they are in.
    EXPECT_TRUE(QFile::exists(retorno()));
    EXPECT_TRUE(QFile::exists(log));

    // A record that does not read leaves the row pending and the file where it is.
    executaSql(local(), QStringLiteral("UPDATE Tb_Z SET Data_Z = ?"), {QDate(2026, 12, 16)});
    escreve(retorno(), {m60("2026121X")});
    EXPECT_EQ(Sintegra::Grava_Reducao_Z_Retorno(a.ctx), "Redução Z pendente: registro 60M ilegível na linha 1");
    EXPECT_TRUE(QFile::exists(retorno()));

    // One 60M and four 60A: the row closed from the record, four rows of its reduction.
    escreve(retorno(), {QStringLiteral("10 cabecalho"), m60("20261216"), a60("1800", "000000000250 "),
                        a60("F   ", "000000001000 "), a60("CANC", "000000000000 "), a60("ISS ", "000000012345 ")});
    EXPECT_EQ(Sintegra::Grava_Reducao_Z_Retorno(a.ctx), QString());
    EXPECT_EQ(a.g.NumeroReducao, "000017");
    QSqlQuery z(local());
    ASSERT_TRUE(z.exec(QStringLiteral("SELECT COO_Fin, CRO, VB, GT, Data_Mov, Movimento FROM Tb_Z")) && z.next());
    EXPECT_EQ(z.value(0).toString(), "000044");
    EXPECT_EQ(z.value(1).toString(), "000002");
    EXPECT_EQ(z.value(2).toString(), "9.75");
    EXPECT_EQ(z.value(3).toString(), "12345.67");
    EXPECT_EQ(z.value(4).toDate(), QDate(2026, 12, 16));
    EXPECT_EQ(z.value(5).toInt(), 0);
    QSqlQuery r(local());
    ASSERT_TRUE(r.exec(QStringLiteral("SELECT Data_Z, Serie_IF, ST_IF, VT_A, Tp_ST, Modelo, MF, Usuario, Z FROM Tb_60A "
                                      "ORDER BY ID")));
    QStringList rows;
    while (r.next()) {
        QStringList c;
        for (int i = 0; i < 9; ++i)
            c << (r.value(i).isNull() ? QStringLiteral("NULL") : r.value(i).toString());
        rows << c.join(u'|');
    }
    // Codes and rates in their one form, each with the type the detail-memory capture gives it.
    EXPECT_EQ(rows, QStringList({"2026-12-16|" + kSerieInicio + "|1800|2.5|T03|MP-2100 TH|A|03|000017",
                                 "2026-12-16|" + kSerieInicio + "|F|10|FT|MP-2100 TH|A|03|000017",
                                 "2026-12-16|" + kSerieInicio + "|CANC|0|CT|MP-2100 TH|A|03|000017",
                                 "2026-12-16|" + kSerieInicio + "|ISS|123.45|ISS|MP-2100 TH|A|03|000017"}));
    EXPECT_FALSE(QFile::exists(retorno()));
    // The saved copy is the last file read, byte for byte.
    QFile l(log);
    ASSERT_TRUE(l.open(QIODevice::ReadOnly));
    EXPECT_TRUE(l.readAll().startsWith("10 cabecalho\r\n60M"));
}

// The whole road on a real Z: the day started, a sale, the reduction left uncaptured, and the
// next start of day has the library write the records and closes the day from them.
TEST_F(InicioDia, RealReductionCapturedFromTheLibraryRecords) {
    usarBematech();
    a.g.ModeloECF = QStringLiteral("MP-20 FI II");
    ASSERT_EQ(Comandos_Impressora::InicioDia(a.ctx, QStringLiteral("SUPERVISOR")), "OK");
    ASSERT_EQ(linhasZ(), QStringList({"000001|2026-12-16|0001|000002||0|" + kSerieInicio}));
    ASSERT_NO_FATAL_FAILURE(vendeCupomBematech());
    ASSERT_EQ(bema->Bematech_FI_ReducaoZ("", ""), 1);
    const auto z = memoria("BemaFI32")->ultimaReducao();
    ASSERT_TRUE(z.has_value());

    a.status.historico.clear();
    Sintegra::Inicio_Dia(a.ctx);
    EXPECT_EQ(a.status.historico, QStringList({"Aguarde... Gravando Inicio do Dia", "OK"}));
    const QString coo = QStringLiteral("%1").arg(z->coo, 6, 10, QLatin1Char('0'));
    EXPECT_EQ(linhasZ(), QStringList({"000001|2026-12-16|0001|000002|" + coo + "|0|" + kSerieInicio,
                                      "000002|2026-12-16|0001|" + QStringLiteral("%1").arg(z->coo + 1, 6, 10, QLatin1Char('0')) +
                                          "||12.5|" + kSerieInicio}));
    EXPECT_EQ(valorSql(local(), QStringLiteral("SELECT VB FROM Tb_Z WHERE Z = '000001'")).toString(), "12.5");
    EXPECT_EQ(valorSql(local(), QStringLiteral("SELECT VT_A FROM Tb_60A WHERE ST_IF = 'F'")).toString(), "12.5");

    // The records the library wrote, as saved in Log: 126 characters each, fields by position.
    QFile f(a.amb.caminhoWindows(QStringLiteral("Log\\") + kSerieInicio + QStringLiteral("16122026.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> linhas = f.readAll().split('\n');
    ASSERT_GE(linhas.size(), 3);
    for (const QByteArray& l : linhas.mid(0, linhas.size() - 1)) {
        EXPECT_TRUE(l.endsWith('\r'));
        EXPECT_EQ(l.size(), 127) << l.constData();
    }
    const QString m = QString::fromLatin1(linhas[0]);
    EXPECT_EQ(m.mid(0, 3), "60M");
    EXPECT_EQ(m.mid(3, 8), "20261216");
    EXPECT_EQ(m.mid(11, 20), kSerieInicio.leftJustified(20));
    EXPECT_EQ(m.mid(34, 2), "2D");
    EXPECT_EQ(m.mid(42, 6), coo);
    EXPECT_EQ(m.mid(48, 6), "000001");
    EXPECT_EQ(m.mid(57, 16), "0000000000001250");
    EXPECT_EQ(m.mid(73, 16), "0000000000001250");
    EXPECT_EQ(m.mid(89).trimmed(), QString());
    const QString f60 = QString::fromLatin1(linhas[1]);
    EXPECT_EQ(f60.mid(0, 3), "60A");
    EXPECT_EQ(f60.mid(11, 20), kSerieInicio.leftJustified(20));
}

} // namespace
} // namespace lumivo::teste
