// The shared small operations: CNPJ check digits, calculator-style amounts, month ends, the
// accent repair, the daily log and the status line.
#include "base/Utilidades.h"
#include "support/Fixtures.h"

#include <QFile>
#include <QTimer>

using namespace lumivo;
using namespace lumivo::teste;
namespace FG = lumivo::Funcoes_Genericas;

namespace {

struct CasoCNPJ {
    const char* texto;
    bool valido;
};

TEST(ValidaCNPJ, DigitosVerificadores) {
    const CasoCNPJ casos[] = {
        {"11222333000181", true},
        {"11444777000161", true},
        {"60701190000104", true},
        {"33000167000101", true},
        {"00000000000000", false},      // the rule gives 0 and 0, but equal digits name no company
        {"11111111111111", false},
        {"  11222333000181 ", true},    // trimmed first
        {"11222333000182", false},      // second digit wrong
        {"11222333000191", false},      // first digit wrong
        {"11222333000118", false},      // digits swapped
        {"1122233300018", false},       // 13 characters
        {"112223330001811", false},     // 15 characters
        {"", false},
        {"1122233300018A", false},      // a letter where a digit is checked
        {"11.222.333/0001-81", false},  // punctuated, 18 characters
        {"1 222333000181", false},      // a blank where a 1 stood
        {"11222333 00181", true},       // a non-digit counts 0: a blank where a 0 stood passes
    };
    for (const auto& c : casos)
        EXPECT_EQ(FG::ValidaCNPJ(QString::fromLatin1(c.texto)), c.valido) << "CNPJ \"" << c.texto << '"';
}

struct CasoValor {
    const char* texto;
    int decimais;
    double divisor;
    const char* esperado;
};

TEST(FormataValor, DigitosEntramPelaDireita) {
    const CasoValor casos[] = {
        {"12345", 2, 100, "123,45"},
        {"1.234,5", 2, 100, "123,45"},  // separators removed before dividing
        {"0,123", 2, 100, "1,23"},
        {"5", 2, 100, "0,05"},          // leading zero
        {"0,00", 2, 100, "0,00"},
        {"123456", 2, 100, "1.234,56"}, // thousands grouped
        {"12345678", 2, 100, "123.456,78"},
        {"0,000001", 5, 100000, "0,00001"},
        {"1234", 3, 1000, "1,234"},
        {"-150", 2, 100, "-1,50"},
        {"12345", 2, 0, "12.345,00"},   // a zero divisor skips the division
        {"", 2, 100, ""},
        {"abc", 2, 100, ""},
        {"12a", 2, 100, ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(FG::FormataValor(QString::fromLatin1(c.texto), c.decimais, c.divisor), QString::fromLatin1(c.esperado))
            << "texto \"" << c.texto << '"';
}

TEST(FormataValor, UsaOLocaleRecebido) {
    EXPECT_EQ(FG::FormataValor(QStringLiteral("123456"), 2, 100, QLocale(QLocale::English, QLocale::UnitedStates)),
              QStringLiteral("1,234.56"));
    // The global default locale plays no part.
    const QLocale antes;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Switzerland));
    EXPECT_EQ(FG::FormataValor(QStringLiteral("123456"), 2, 100), QStringLiteral("1.234,56"));
    QLocale::setDefault(antes);
}

TEST(UltimoDiaMes, MesesEAnosBissextos) {
    const struct {
        const char* data;
        const char* reescrita;
        const char* ultimo;
    } casos[] = {
        {"15/02/2100", "21000215", "21000228"}, // divisible by 100, not by 400
        {"10/02/2000", "20000210", "20000229"}, // divisible by 400
        {"01/02/2024", "20240201", "20240229"},
        {"28/02/2026", "20260228", "20260228"},
        {"03/11/2026", "20261103", "20261130"},
        {"30/04/2026", "20260430", "20260430"},
        {"01/12/2026", "20261201", "20261231"},
        {"20260705", "20260705", "20260731"},
    };
    for (const auto& c : casos) {
        QString data = QString::fromLatin1(c.data);
        EXPECT_EQ(FG::UltimoDiaMes(data), QString::fromLatin1(c.ultimo)) << c.data;
        EXPECT_EQ(data, QString::fromLatin1(c.reescrita)) << c.data;
    }
    QString invalida = QStringLiteral("31/02/2026");
    EXPECT_EQ(FG::UltimoDiaMes(invalida), QString());
    EXPECT_EQ(invalida, QStringLiteral("31/02/2026"));
}

TEST(AnoBissexto, RegraGregoriana) {
    EXPECT_TRUE(FG::AnoBissexto(2000));
    EXPECT_TRUE(FG::AnoBissexto(2024));
    EXPECT_FALSE(FG::AnoBissexto(1900));
    EXPECT_FALSE(FG::AnoBissexto(2100));
    EXPECT_FALSE(FG::AnoBissexto(2026));
}

TEST(CorrigeAcentos, ReparaSoAsQuatroLetras) {
    QString t = QString::fromUtf8("ServiÃ§o em OperaÃ§Ã£o: AÃºcar e ÃgÃ¡ua");
    const QString r = FG::CorrigeAcentos(t);
    EXPECT_EQ(r, QString::fromUtf8("Serviço em Operação: Aúcar e Ãgáua"));
    EXPECT_EQ(t, r); // the caller's text is rewritten

    QString certo = QString::fromUtf8("Autorizado o uso da NFC-e: ação");
    EXPECT_EQ(FG::CorrigeAcentos(certo), QString::fromUtf8("Autorizado o uso da NFC-e: ação"));

    QString outro = QString::fromUtf8("RejeiÃ§Ã£o: nÃ©");  // a broken é stays as it came
    EXPECT_EQ(FG::CorrigeAcentos(outro), QString::fromUtf8("Rejeição: nÃ©"));
}

TEST(GravaLog, NomeDoArquivoELinha) {
    AmbienteTeste a;
    a.relogio.definir(QDateTime(QDate(2026, 3, 5), QTime(9, 7, 3)));
    const QString texto = QString::fromUtf8("[LUMIVO] Atualizador.exe não localizado");
    ASSERT_TRUE(FG::GravaLog(a.ctx, texto));
    a.relogio.definir(QDateTime(QDate(2026, 3, 5), QTime(18, 30, 0)));
    ASSERT_TRUE(FG::GravaLog(a.ctx, QStringLiteral("segunda")));

    const QString caminho = a.pasta.arquivo(QStringLiteral("log/05032026.txt"));
    EXPECT_EQ(FG::arquivoLog(a.amb.pastaPrograma, QDate(2026, 3, 5)), caminho);
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
    // ANSI text, CR LF, the later line last.
    EXPECT_EQ(f.readAll(), QByteArray("05/03/2026 09:07:03 - [LUMIVO] Atualizador.exe n\xe3o localizado\r\n"
                                      "05/03/2026 18:30:00 - segunda\r\n"));

    a.relogio.definir(QDateTime(QDate(2026, 3, 6), QTime(0, 0, 1)));
    ASSERT_TRUE(FG::GravaLog(a.ctx, QStringLiteral("outro dia")));
    EXPECT_TRUE(QFile::exists(a.pasta.arquivo(QStringLiteral("log/06032026.txt"))));
}

TEST(GravaLog, PastaQueNaoPodeSerCriada) {
    AmbienteTeste a;
    // A file where the log folder should be.
    QFile bloqueio(a.pasta.arquivo(QStringLiteral("log")));
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    EXPECT_FALSE(FG::GravaLog(a.ctx, QStringLiteral("x")));
}

TEST(MostraMensagem, EscreveNaLinhaDeStatusEDeixaOsEventosRodarem) {
    AmbienteTeste a;
    bool rodou = false;
    QTimer::singleShot(0, [&rodou] { rodou = true; });
    FG::MostraMensagem(a.ctx, QStringLiteral("Aguarde..."));
    EXPECT_EQ(a.status.texto(), QStringLiteral("Aguarde..."));
    EXPECT_TRUE(rodou);
    FG::MostraMensagem(a.ctx, QString::number(42));
    EXPECT_EQ(a.status.historico, (QStringList{QStringLiteral("Aguarde..."), QStringLiteral("42")}));
}

} // namespace
