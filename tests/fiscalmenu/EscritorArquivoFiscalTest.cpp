// The fiscal text-file writer: fields by layout, the two encodings byte by byte, pipe-delimited
// lines, refusals naming record, field and value, and the file that appears whole or not at all.
#include "fiscalmenu/ArquivoFiscal.h"

#include "fiscalmenu/ChaveEadTeste.h"
#include "support/Fixtures.h"

#include <dlfcn.h>
#include <functional>
#include <sys/stat.h>

// Every folder synced while a test watches, with what its final file then held: the program's
// own fsync calls pass through here to the system's.
std::function<void(const QString& pasta)> g_pastaSincronizada;

// A symbol defined in the executable is found before the C library's own, so dynamically bound
// calls to fsync arrive here without any change to the calling code.
extern "C" int fsync(int fd) {
    using Fsync = int (*)(int);
    // RTLD_NEXT looks up the next definition after this one, the system's. Calling fsync by name
    // here would only recurse. The lookup is done once and kept.
    static const auto sistema = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
    struct stat st{};
    // Only folders are reported; a sync of a regular file just goes through. The descriptor
    // carries no name, so the path is read from its link under /proc. The watcher runs before the
    // real sync and so sees the file as it stood when the sync was asked for.
    if (g_pastaSincronizada && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
        g_pastaSincronizada(QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(fd)).symLinkTarget());
    return sistema(fd);
}

namespace {

using namespace lumivo;
using namespace lumivo::ArquivoFiscal;
using namespace lumivo::teste;
using namespace lumivo::teste::ead;

// A small record in the PAF-ECF manner: 2 + 6 + 10 + 8 + 7 + 8 + 6 + 9 = 56.
const LayoutRegistro kLayoutTeste{"X1",
                                  56,
                                  {{"TIPO", 1, 2, TipoCampo::Texto, Preenchimento::BrancosDireita},
                                   {"NUMERO", 3, 6, TipoCampo::Contador, Preenchimento::ZerosEsquerda},
                                   {"DESCRICAO", 9, 10, TipoCampo::Texto, Preenchimento::BrancosDireita},
                                   {"VALOR", 19, 8, TipoCampo::Dinheiro, Preenchimento::ZerosEsquerda},
                                   {"QUANTIDADE", 27, 7, TipoCampo::Quantidade, Preenchimento::ZerosEsquerda},
                                   {"DATA", 34, 8, TipoCampo::Data, Preenchimento::ZerosEsquerda},
                                   {"HORA", 42, 6, TipoCampo::Hora, Preenchimento::ZerosEsquerda},
                                   {"SALDO", 48, 9, TipoCampo::Dinheiro, Preenchimento::ZerosEsquerda, Sinal::Com}}};

// Takes a decimal point, and the text must be a valid number because the result is dereferenced
// unchecked. Starting from text keeps halves exact: 2.675 as a binary double lies slightly below
// 2.675 and could not test the rounding.
Decimal dec(const char* texto) { return *Decimal::deTexto(QString::fromLatin1(texto)); }

// One acceptable value for each field of kLayoutTeste, in the layout's order. Tests replace a
// single element, so whatever changes in the line or the error comes from that field.
std::vector<Valor> valoresTeste() {
    return {QStringLiteral("X1"), qint64(42),         QStringLiteral("CAFE"),        dec("2.675"),
            dec("1.2345"),        QDate(2026, 12, 15), QTime(9, 5, 7), Dinheiro::centavos(-1050)};
}

// Each case swaps one value into an otherwise valid record, then reads back just that field's
// columns, along with the length of the whole line.
TEST(EscritorArquivoFiscal, CamposPorLayout) {
    struct Caso {
        const char* nome;
        // Index into kLayoutTeste.campos, counted from 0: 2 is DESCRICAO, 7 is SALDO.
        int campo;
        Valor valor;
        const char* esperado; // the field's bytes
    };
    // Amounts are scaled first and rounded with halves away from zero: 2.675 x 100 = 267.5 gives
    // 268, and 1.2345 x 1000 = 1234.5 gives 1235. In the signed field the minus takes the first of
    // the 9 positions and zeros fill in behind it, so -10.50 becomes "-00001050". Text too long
    // for its field is cut, while a number too long is refused, as the next test shows.
    const Caso casos[] = {
        {"texto preenchido à direita", 2, QStringLiteral("CAFE"), "CAFE      "},
        {"texto cortado na largura", 2, QStringLiteral("CAFE COM LEITE"), "CAFE COM L"},
        {"texto vazio", 2, std::monostate{}, "          "},
        {"contador com máscara de zeros", 1, qint64(42), "000042"},
        {"contador em texto de dígitos", 1, QStringLiteral("123"), "000123"},
        {"contador vazio", 1, std::monostate{}, "000000"},
        {"contador que enche o campo", 1, qint64(999999), "999999"},
        {"dinheiro x100 meio para longe do zero", 3, dec("2.675"), "00000268"},
        {"dinheiro exato", 3, Dinheiro::centavos(123456), "00123456"},
        {"quantidade x1000", 4, dec("1.2345"), "0001235"},
        {"quantidade inteira", 4, qint64(3), "0003000"},
        {"data aaaammdd", 5, QDate(2026, 1, 5), "20260105"},
        {"data vazia", 5, QDate(), "00000000"},
        {"hora hhmmss", 6, QTime(23, 59, 1), "235901"},
        {"negativo em campo com sinal", 7, Dinheiro::centavos(-1050), "-00001050"},
        {"positivo em campo com sinal", 7, dec("10.5"), "000001050"},
    };
    for (const Caso& c : casos) {
        std::vector<Valor> v = valoresTeste();
        v[size_t(c.campo)] = c.valor;
        QString erro;
        const auto linha = montarLinha(kLayoutTeste, v, Codificacao::Ascii, &erro);
        ASSERT_TRUE(linha.has_value()) << c.nome << ": " << erro.toStdString();
        const Campo& campo = kLayoutTeste.campos[size_t(c.campo)];
        EXPECT_EQ(linha->size(), 56) << c.nome;
        // Layout positions count from 1 and byte offsets from 0: VALOR at position 19 is read from
        // offset 18.
        EXPECT_EQ(linha->mid(campo.inicio - 1, campo.largura), QByteArray(c.esperado)) << c.nome;
    }
    // The whole line, read by position.
    const auto linha = montarLinha(kLayoutTeste, valoresTeste(), Codificacao::Ascii, nullptr);
    ASSERT_TRUE(linha);
    // Written field by field in the layout's order, so a field that moved or changed its width
    // shows at once. The call above also passes no place for an error text, which a line that
    // succeeds has to accept.
    EXPECT_EQ(*linha, QByteArray("X1" "000042" "CAFE      " "00000268" "0001235" "20261215" "090507" "-00001050"));
}

// A refused value yields no line at all, and the message quotes the value as it was handed over,
// with a decimal comma, not in its scaled form.
TEST(EscritorArquivoFiscal, ValoresRecusadosNomeiamRegistroCampoEValor) {
    struct Caso {
        int campo;
        Valor valor;
        const char* mensagem;
    };
    // Fit is judged after scaling and with the sign counted. 1000000 in VALOR becomes 100000000, 9
    // digits for 8 positions. -1000000,00 in SALDO has those 9 digits plus the minus, 10 for 9
    // positions. 10000000000000000000 x 100 is beyond a 64-bit integer and must still end as "não
    // cabe", not as a wrapped number that happens to fit.
    const Caso casos[] = {
        {1, qint64(1234567), "Registro X1, campo NUMERO: valor \"1234567\" não cabe em 6 posições."},
        {1, qint64(-1), "Registro X1, campo NUMERO: valor \"-1\" negativo num campo sem sinal."},
        {3, dec("-0.01"), "Registro X1, campo VALOR: valor \"-0,01\" negativo num campo sem sinal."},
        {3, dec("1000000"), "Registro X1, campo VALOR: valor \"1000000\" não cabe em 8 posições."},
        {7, dec("10000000000000000000"), "Registro X1, campo SALDO: valor \"10000000000000000000\" não cabe em 9 posições."},
        {4, dec("-2"), "Registro X1, campo QUANTIDADE: valor \"-2\" negativo num campo sem sinal."},
        {7, Dinheiro::centavos(-100000000), "Registro X1, campo SALDO: valor \"-1000000,00\" não cabe em 9 posições."},
        {1, QStringLiteral("12A"), "Registro X1, campo NUMERO: valor \"12A\" não é um número."},
        {2, QDate(2026, 1, 1), "Registro X1, campo DESCRICAO: valor \"01/01/2026\" não é um texto."},
    };
    for (const Caso& c : casos) {
        std::vector<Valor> v = valoresTeste();
        v[size_t(c.campo)] = c.valor;
        QString erro;
        EXPECT_FALSE(montarLinha(kLayoutTeste, v, Codificacao::Ascii, &erro).has_value()) << c.mensagem;
        EXPECT_EQ(erro, QString::fromUtf8(c.mensagem));
    }
}

// The layout is checked against itself while a line is built: the declared length, each field's
// starting position and the number of values must agree, or no line comes out.
TEST(EscritorArquivoFiscal, LinhaDeComprimentoDiferenteDoLayoutRecusada) {
    LayoutRegistro curto = kLayoutTeste;
    curto.comprimento = 57; // the fields cover 56
    QString erro;
    EXPECT_FALSE(montarLinha(curto, valoresTeste(), Codificacao::Ascii, &erro));
    EXPECT_EQ(erro, QStringLiteral("Registro X1: a linha tem 56 caracteres e o layout pede 57."));

    LayoutRegistro buraco = kLayoutTeste;
    // NUMERO starts at 3 and is 6 wide, so it ends at 8 and the next field has to start at 9. The
    // gap is reported at the field that follows it, before the total length comes into question.
    buraco.campos[2].inicio = 10; // a gap after NUMERO
    EXPECT_FALSE(montarLinha(buraco, valoresTeste(), Codificacao::Ascii, &erro));
    EXPECT_EQ(erro, QString::fromUtf8("Registro X1, campo DESCRICAO: o layout o põe na posição 10, a linha está na posição 9."));

    // With SALDO's value gone there are 7 values for 8 fields. The count is refused outright; the
    // missing one is not treated as an empty field.
    std::vector<Valor> faltando = valoresTeste();
    faltando.pop_back();
    EXPECT_FALSE(montarLinha(kLayoutTeste, faltando, Codificacao::Ascii, &erro));
    EXPECT_EQ(erro, QStringLiteral("Registro X1: 7 valores para 8 campos."));
}

// An accented letter keeps its byte in Latin-1 and loses its accent in ASCII. What neither the
// target encoding nor folding can express becomes "?".
TEST(EscritorArquivoFiscal, AcentosByteAByteNasDuasCodificacoes) {
    struct Caso {
        QString texto;
        QByteArray ascii;
        QByteArray latin1;
    };
    // ß and Æ have no plain letter under an accent, so ASCII gives "?" while Latin-1 holds them; €
    // is in neither. Some literals are split in two because a hex escape swallows any hex digit
    // that follows: "\xFA" directly before "car" would take the c with it.
    const Caso casos[] = {
        {QString::fromUtf8("SÃO JOÃO"), "SAO JOAO", "S\xC3O JO\xC3O"},
        {QString::fromUtf8("açúcar é ótimo"), "acucar e otimo", "a\xE7\xFA" "car \xE9 \xF3timo"},
        {QString::fromUtf8("Ñandú ü"), "Nandu u", "\xD1" "and\xFA \xFC"},
        {QString::fromUtf8("ß Æ €"), "? ? ?", "\xDF \xC6 ?"},
        {QString::fromUtf8("Ő ŵ"), "O w", "O w"},          // outside Latin-1, folded in both
        {QString::fromUtf8("a\r\nb\tc"), "a??b?c", "a??b?c"}, // never a line break inside a field
        {QString::fromUtf8("😀x"), "?x", "?x"},              // one character, one "?"
    };
    // Compared as spaced hex, so that a failure prints the differing bytes instead of unreadable
    // Latin-1 text.
    for (const Caso& c : casos) {
        EXPECT_EQ(codificar(c.texto, Codificacao::Ascii).toHex(' '), c.ascii.toHex(' ')) << c.texto.toStdString();
        EXPECT_EQ(codificar(c.texto, Codificacao::Latin1).toHex(' '), c.latin1.toHex(' ')) << c.texto.toStdString();
    }
    // An accented text in a fixed field keeps the field's width in bytes.
    std::vector<Valor> v = valoresTeste();
    // 11 characters for a field of 10, so only the final À is cut. The emoji is two UTF-16 units
    // in the QString but must take one column: cutting by units would lose the Ü as well, and two
    // question marks would push the letters after it along.
    v[2] = QString::fromUtf8("ÇÃO😀ÉÊÍÓÚÜÀ");
    const auto ascii = montarLinha(kLayoutTeste, v, Codificacao::Ascii, nullptr);
    const auto latin1 = montarLinha(kLayoutTeste, v, Codificacao::Latin1, nullptr);
    ASSERT_TRUE(ascii && latin1);
    EXPECT_EQ(ascii->mid(8, 10), QByteArray("CAO?EEIOUU"));
    EXPECT_EQ(latin1->mid(8, 10), QByteArray("\xC7\xC3O?\xC9\xCA\xCD\xD3\xDA\xDC"));
    EXPECT_EQ(latin1->size(), 56);
}

// A text handed over as a row's UTF-8 bytes is written exactly as the same text as a QString:
// plain, cut, folded, with controls or "|", in either padding, as a counter, refused alike.
TEST(EscritorArquivoFiscal, TextoEmBytesComoOTexto) {
    // 10 + 8 + 6 = 24 positions, with a text padded on the right, one padded on the left and a
    // counter that reads its digits from text.
    const LayoutRegistro layout{"B1",
                                24,
                                {{"TEXTO", 1, 10, TipoCampo::Texto, Preenchimento::BrancosDireita},
                                 {"ALINHADO", 11, 8, TipoCampo::Texto, Preenchimento::BrancosEsquerda},
                                 {"NUMERO", 19, 6, TipoCampo::Contador, Preenchimento::ZerosEsquerda}}};
    const LayoutDelimitado delimitado{"B2", {{"TEXTO", TipoCampo::Texto}, {"NUMERO", TipoCampo::Contador}}};
    const QString textos[] = {QStringLiteral("CAFE"),
                              QStringLiteral("CAFE COM LEITE"),
                              QString(),
                              QStringLiteral("  A B  "),
                              QString::fromUtf8("SÃO JOÃO"),
                              QString::fromUtf8("açúcar é ótimo demais"),
                              QStringLiteral("a\tb\r\nc"),
                              QStringLiteral("a|b"),
                              QStringLiteral("~\x7f"),
                              QString::fromUtf8("😀x"),
                              QStringLiteral("123"),
                              QStringLiteral("12a")};
    // Each field of `leiaute` in turn given the text both ways: same line, same refusal.
    const auto confere = [](const auto& leiaute, const std::vector<Valor>& base, const QString& t, const Valor& bytes,
                            Codificacao codificacao) {
        // The text visits each field in turn, counters included, so inputs such as "12a" also go
        // through the refusals.
        for (size_t campo = 0; campo < base.size(); ++campo) {
            std::vector<Valor> comTexto = base;
            std::vector<Valor> comBytes = base;
            comTexto[campo] = t;
            comBytes[campo] = bytes;
            QString erroTexto, erroBytes;
            EXPECT_EQ(montarLinha(leiaute, comBytes, codificacao, &erroBytes),
                      montarLinha(leiaute, comTexto, codificacao, &erroTexto))
                << leiaute.registro << " " << t.toStdString() << " campo " << campo;
            // Two refusals compare equal above because both give no line, so the messages have to
            // be compared as well.
            EXPECT_EQ(erroBytes, erroTexto) << leiaute.registro << " " << t.toStdString() << " campo " << campo;
        }
    };
    for (const QString& t : textos) {
        // The string_view below does not own its bytes. This array has to stay alive, unchanged,
        // while `bytes` is in use.
        const QByteArray utf8 = t.toUtf8();
        const Valor bytes = TextoUtf8{std::string_view(utf8.constData(), size_t(utf8.size()))};
        for (const auto codificacao : {Codificacao::Ascii, Codificacao::Latin1}) {
            confere(layout, {QStringLiteral("X"), QStringLiteral("Y"), qint64(1)}, t, bytes, codificacao);
            confere(delimitado, {QStringLiteral("X"), qint64(1)}, t, bytes, codificacao);
        }
    }
}

// A delimited field has no position or width. The number after the type is how many decimals are
// written, so GT_FIN at zero comes out as "0,00".
const LayoutDelimitado kC405{"C405",
                             {{"DT_DOC", TipoCampo::Data},
                              {"CRO", TipoCampo::Contador},
                              {"CRZ", TipoCampo::Contador},
                              {"NUM_COO_FIN", TipoCampo::Contador},
                              {"GT_FIN", TipoCampo::Dinheiro, 2},
                              {"VL_BRT", TipoCampo::Dinheiro, 2}}};
const LayoutDelimitado kC470{"C470",
                             {{"COD_ITEM", TipoCampo::Texto},
                              {"QTD", TipoCampo::Quantidade, 3},
                              {"QTD_CANC", TipoCampo::Quantidade, 3},
                              {"UNID", TipoCampo::Texto},
                              {"VL_ITEM", TipoCampo::Dinheiro, 2}}};

// Covers the pipe-delimited form, where fields vary in length and amounts carry a decimal comma,
// together with its refusals.
TEST(EscritorArquivoFiscal, LinhasDelimitadasComVirgulaDecimal) {
    QString erro;
    auto linha = montarLinha(kC405,
                             {QDate(2015, 5, 14), qint64(1), qint64(1), qint64(549371), Dinheiro::centavos(0),
                              dec("5236.47")},
                             Codificacao::Latin1, &erro);
    ASSERT_TRUE(linha) << erro.toStdString();
    // The date is written day first here, 14052015, while the fixed layout above writes year
    // first. Counters get no leading zeros.
    EXPECT_EQ(*linha, QByteArray("|C405|14052015|1|1|549371|0,00|5236,47|"));

    linha = montarLinha(kC470, {QString::fromUtf8("AÇÚCAR"), dec("1.2345"), std::monostate{}, QStringLiteral("KG"), dec("2.675")},
                        Codificacao::Latin1, &erro);
    ASSERT_TRUE(linha) << erro.toStdString();
    // The empty QTD_CANC leaves nothing between its two pipes; it does not become "0,000". 1.2345
    // at three decimals rounds to 1,235 and 2.675 at two to 2,68.
    EXPECT_EQ(*linha, QByteArray("|C470|A\xC7\xDA" "CAR|1,235||KG|2,68|"));

    // Inside a text a "|" would read as the end of the field and shift the ones after it, so it is
    // refused and not replaced.
    EXPECT_FALSE(montarLinha(kC470, {QStringLiteral("A|B"), dec("1"), dec("0"), QStringLiteral("UN"), dec("1")},
                             Codificacao::Latin1, &erro));
    EXPECT_EQ(erro, QString::fromUtf8("Registro C470, campo COD_ITEM: valor \"A|B\" contém \"|\"."));
    EXPECT_FALSE(montarLinha(kC470, {QStringLiteral("A"), dec("-1"), dec("0"), QStringLiteral("UN"), dec("1")},
                             Codificacao::Latin1, &erro));
    EXPECT_EQ(erro, QString::fromUtf8("Registro C470, campo QTD: valor \"-1\" negativo num campo sem sinal."));
    // Scaled by 100 this amount is far outside a 64-bit integer and also negative in an unsigned
    // field. The sign is the reason reported; the same size without the minus, in the next call,
    // is reported as not fitting.
    EXPECT_FALSE(montarLinha(kC470, {QStringLiteral("A"), dec("1"), dec("0"), QStringLiteral("UN"), dec("-100000000000000000000")},
                             Codificacao::Latin1, &erro));
    EXPECT_EQ(erro, QString::fromUtf8("Registro C470, campo VL_ITEM: valor \"-100000000000000000000\" negativo num campo sem sinal."));
    EXPECT_FALSE(montarLinha(kC470, {QStringLiteral("A"), dec("1"), dec("0"), QStringLiteral("UN"), dec("100000000000000000000")},
                             Codificacao::Latin1, &erro));
    EXPECT_EQ(erro, QString::fromUtf8("Registro C470, campo VL_ITEM: valor \"100000000000000000000\" não cabe no campo."));
    EXPECT_FALSE(montarLinha(kC470, {QStringLiteral("A")}, Codificacao::Latin1, &erro));
    EXPECT_EQ(erro, QStringLiteral("Registro C470: 1 valores para 5 campos."));
}

// Amounts are written from their scaled integer: leading zeros before the comma, the sign in
// front, every decimal of the field kept.
TEST(EscritorArquivoFiscal, ValoresDelimitadosComSinalEZerosAEsquerda) {
    // Sinal::Com allows negative values in the first two fields; UNIT checks a field with six
    // decimals.
    const LayoutDelimitado layout{"X001",
                                  {{"VALOR", TipoCampo::Dinheiro, 2, Sinal::Com},
                                   {"QTD", TipoCampo::Quantidade, 3, Sinal::Com},
                                   {"UNIT", TipoCampo::Quantidade, 6},
                                   {"N", TipoCampo::Contador}}};
    struct Caso {
        // In the order of the layout's fields, as they are passed to montarLinha below.
        Valor valor, qtd, unit, n;
        const char* linha;
    };
    // -5 cents must keep its sign although the part before the comma is 0: "-0,05". -0.0005 x 1000
    // = -0.5 rounds away from zero to -1, written "-0,001". 99.9999995 x 1000000 = 99999999.5
    // rounds up and carries into the whole part, giving 100,000000. A counter given as the text
    // "000042" is written as the number 42.
    const Caso casos[] = {
        {Dinheiro::centavos(-5), dec("-0.0005"), dec("0.000001"), qint64(0), "|X001|-0,05|-0,001|0,000001|0|"},
        {Dinheiro::centavos(0), dec("0"), dec("0"), QStringLiteral("000042"), "|X001|0,00|0,000|0,000000|42|"},
        {dec("-1234567.895"), qint64(12), dec("99.9999995"), qint64(1234567890123),
         "|X001|-1234567,90|12,000|100,000000|1234567890123|"},
    };
    for (const Caso& c : casos) {
        QString erro;
        const auto linha = montarLinha(layout, {c.valor, c.qtd, c.unit, c.n}, Codificacao::Latin1, &erro);
        ASSERT_TRUE(linha) << erro.toStdString();
        EXPECT_EQ(*linha, QByteArray(c.linha));
    }
}

TEST(EscritorArquivoFiscal, ParteDeNomeComSeparadorRecusada) {
    // Either kind of slash is refused, and so is a double dot, standing alone or inside a longer
    // text.
    for (const char* ruim : {"AB/1", "AB\\1", "..", "A..B"}) {
        const auto r = recusaParteNome(QString::fromLatin1(ruim), QStringLiteral("número de série"));
        ASSERT_TRUE(r.has_value()) << ruim;
        // The reason has to show the offending text and also say which part of the name it was
        // meant for.
        EXPECT_TRUE(r->contains(QString::fromLatin1(ruim)) && r->contains(QString::fromUtf8("número de série")))
            << r->toStdString();
    }
    // No value means no objection: an ordinary serial number passes.
    EXPECT_FALSE(recusaParteNome(QStringLiteral("BE091010100011234567"), QStringLiteral("número de série")));
}

// A fresh folder for each test, removed with it, so that what is found there can only come from
// that test.
struct PastaArquivo {
    QTemporaryDir dir;
    QString final() const { return dir.filePath(QStringLiteral("ARQUIVO.TXT")); }
    // Lists hidden entries and subfolders too, so a work file left behind shows up whatever its
    // name.
    QStringList conteudo() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot); }
};

TEST(EscritorArquivoFiscal, ArquivoCompletoSoNoFim) {
    PastaArquivo p;
    EscritorArquivoFiscal arq(p.final(), Codificacao::Ascii);
    ASSERT_TRUE(arq.abrir()) << arq.erro().toStdString();
    for (int i = 0; i < 3; ++i) {
        std::vector<Valor> v = valoresTeste();
        v[1] = qint64(i);
        ASSERT_TRUE(arq.escrever(kLayoutTeste, v)) << arq.erro().toStdString();
    }
    EXPECT_FALSE(QFile::exists(p.final())) << "nothing under the final name until it is complete";
    // With Assinatura::Nenhuma no key is needed, so the context may be null.
    ASSERT_TRUE(arq.concluir(nullptr, Assinatura::Nenhuma)) << arq.erro().toStdString();
    const QByteArray bytes = lerArquivo(p.final());
    // Three lines of 56 bytes, each closed by CR LF: 174 bytes.
    EXPECT_EQ(bytes.size(), 3 * (56 + 2));
    EXPECT_EQ(bytes.count("\r\n"), 3);
    EXPECT_TRUE(bytes.startsWith("X1000000CAFE"));
    // The work file must be gone as well, leaving one entry in the folder.
    EXPECT_EQ(p.conteudo(), QStringList{QStringLiteral("ARQUIVO.TXT")});
    // The finished file has to be readable by other users of the machine, not only by the one who
    // ran the program.
    EXPECT_TRUE(QFileInfo(p.final()).permissions().testFlag(QFileDevice::ReadOther));
}

// The new name reaches the disk: the folder is synced after the rename, by the writer and by the
// move of a finished work file alike.
TEST(EscritorArquivoFiscal, PastaSincronizadaDepoisDoNomeFinal) {
    PastaArquivo p;
    // An earlier file gives the watcher something to tell apart: a sync made before the rename
    // would still read "ANTERIOR".
    gravarArquivo(p.final(), "ANTERIOR\r\n");
    // The path read from /proc has its symbolic links resolved. Without resolving them here too, a
    // temporary folder reached through a link would never match.
    const QString pasta = QFileInfo(p.dir.path()).canonicalFilePath();
    QList<QByteArray> vistos;
    g_pastaSincronizada = [&](const QString& sincronizada) {
        if (sincronizada == pasta)
            vistos << lerArquivo(p.final());
    };
    // Clears the hook however the test ends, including the early return of a failed ASSERT. The
    // hook refers to local variables, so it must not outlive them; this guard is declared last and
    // therefore destroyed first. The pointer only has to be non-null for the deleter to run, and
    // nothing is freed.
    const std::unique_ptr<void, void (*)(void*)> fim(&vistos, [](void*) { g_pastaSincronizada = nullptr; });
    {
        EscritorArquivoFiscal arq(p.final(), Codificacao::Ascii);
        ASSERT_TRUE(arq.abrir());
        ASSERT_TRUE(arq.escrever(kLayoutTeste, valoresTeste()));
        ASSERT_TRUE(arq.concluir(nullptr, Assinatura::Nenhuma)) << arq.erro().toStdString();
    }
    ASSERT_FALSE(vistos.isEmpty()) << "the folder was never synced";
    // The last sync is the one that counts: earlier ones may have seen the old content, but at
    // least one has to follow the rename.
    EXPECT_TRUE(vistos.last().startsWith("X1000042")) << vistos.last().toStdString();

    // Emptied so that the checks below see only the syncs made by moverParaFinal.
    vistos.clear();
    const QString trabalho = p.dir.filePath(QStringLiteral("trabalho.txt"));
    gravarArquivo(trabalho, "NOVO\r\n");
    ASSERT_TRUE(moverParaFinal(trabalho, p.final()));
    ASSERT_FALSE(vistos.isEmpty()) << "the folder was never synced";
    EXPECT_EQ(vistos.last(), QByteArray("NOVO\r\n"));
}

// Two ways of not finishing, a refused line and a writer destroyed before concluir, must both
// leave the earlier file as it was and no work file beside it.
TEST(EscritorArquivoFiscal, FalhaNoMeioMantemArquivoAnterior) {
    PastaArquivo p;
    gravarArquivo(p.final(), "ANTERIOR\r\n");
    {
        EscritorArquivoFiscal arq(p.final(), Codificacao::Ascii);
        ASSERT_TRUE(arq.abrir());
        ASSERT_TRUE(arq.escrever(kLayoutTeste, valoresTeste()));
        std::vector<Valor> ruim = valoresTeste();
        // A negative counter is refused by the layout, which is enough to give up the file
        // although a good line was already written.
        ruim[1] = qint64(-5);
        EXPECT_FALSE(arq.escrever(kLayoutTeste, ruim));
        EXPECT_EQ(arq.erro(), QString::fromUtf8("Registro X1, campo NUMERO: valor \"-5\" negativo num campo sem sinal."));
        EXPECT_FALSE(arq.escrever(kLayoutTeste, valoresTeste())) << "a file given up takes no more lines";
        // Concluding is refused too, so a caller that overlooked the failed line still cannot
        // publish a partial file.
        EXPECT_FALSE(arq.concluir(nullptr, Assinatura::Nenhuma));
    }
    // Checked after the block closes, when the writer's destructor has run and had its chance to
    // clean up.
    EXPECT_EQ(lerArquivo(p.final()), QByteArray("ANTERIOR\r\n"));
    EXPECT_EQ(p.conteudo(), QStringList{QStringLiteral("ARQUIVO.TXT")});

    // A writer dropped before it concluded leaves nothing either.
    {
        EscritorArquivoFiscal arq(p.final(), Codificacao::Ascii);
        ASSERT_TRUE(arq.abrir());
        ASSERT_TRUE(arq.escrever(kLayoutTeste, valoresTeste()));
    }
    EXPECT_EQ(lerArquivo(p.final()), QByteArray("ANTERIOR\r\n"));
    EXPECT_EQ(p.conteudo(), QStringList{QStringLiteral("ARQUIVO.TXT")});
}

TEST(EscritorArquivoFiscal, PastaQueNaoRecebeArquivo) {
    PastaArquivo p;
    // A file stands where the folder should be: no one, root included, can write below it.
    gravarArquivo(p.dir.filePath(QStringLiteral("nao-pasta")), "x");
    EscritorArquivoFiscal arq(p.dir.filePath(QStringLiteral("nao-pasta/ARQUIVO.TXT")), Codificacao::Ascii);
    EXPECT_FALSE(arq.abrir());
    EXPECT_TRUE(arq.erro().startsWith(QString::fromUtf8("Não foi possível criar o arquivo em "))) << arq.erro().toStdString();
    // Without a successful abrir() the writer accepts no line.
    EXPECT_FALSE(arq.escrever(kLayoutTeste, valoresTeste()));
}

// The public modulus is that of key 0 whichever private exponent goes into the store, so passing 1
// gives a pair that does not match. The constructor uses EXPECT_TRUE because ASSERT_TRUE would
// need a return, which a constructor does not allow.
struct AssinanteTeste {
    explicit AssinanteTeste(int chavePrivada = 0) {
        a.g.ChavePublicaEAD = chave().modulo;
        EXPECT_TRUE(a.cofre->gravar(QStringLiteral("ChavePrivadaEAD"), chave(chavePrivada).expoente));
    }
    AmbienteTeste a{false};
};

TEST(EscritorArquivoFiscal, ArquivoAssinadoConfereComOpenssl) {
    LUMIVO_EXIGE_OPENSSL();
    AssinanteTeste s;
    PastaArquivo p;
    EscritorArquivoFiscal arq(p.final(), Codificacao::Latin1);
    ASSERT_TRUE(arq.abrir());
    // A pipe-delimited line and a fixed one go into the same file: each line is written by its own
    // layout, and the signature covers them both.
    ASSERT_TRUE(arq.escrever(kC405, {QDate(2015, 5, 14), qint64(1), qint64(1), qint64(549371), dec("0"), dec("5236.47")}));
    ASSERT_TRUE(arq.escrever(kLayoutTeste, valoresTeste()));
    ASSERT_TRUE(arq.concluir(&s.a.ctx, Assinatura::SomenteUm)) << arq.erro().toStdString();
    const QByteArray bytes = lerArquivo(p.final());
    EXPECT_TRUE(bytes.startsWith("|C405|14052015|1|1|549371|0,00|5236,47|\r\nX1000042"));
    // Verified with key 0's public file, the pair whose modulus and exponent the signer was given.
    EXPECT_EQ(conferirAssinatura(bytes, chave()), "");
    EXPECT_EQ(p.conteudo(), QStringList{QStringLiteral("ARQUIVO.TXT")});
}

// Signing comes after the lines are written, so a failure there happens with a complete work file
// already at hand. It must still be discarded and the earlier file kept.
TEST(EscritorArquivoFiscal, AssinaturaQueFalhaNaoDeixaArquivoNovo) {
    LUMIVO_EXIGE_OPENSSL();
    enum class Falha { ChaveAusente, AssinaturaRecusada, SemBiblioteca };
    for (Falha f : {Falha::ChaveAusente, Falha::AssinaturaRecusada, Falha::SemBiblioteca}) {
        // For AssinaturaRecusada the store holds key 1's exponent while the modulus is key 0's: a
        // signature can be computed, but it does not fit the public key.
        AssinanteTeste s(f == Falha::AssinaturaRecusada ? 1 : 0);
        // Declared outside the if so that the empty folder still exists when concluir() looks into
        // it.
        QTemporaryDir vazia;
        if (f == Falha::ChaveAusente) {
            ASSERT_TRUE(s.a.cofre->remover(QStringLiteral("ChavePrivadaEAD")));
        }
        if (f == Falha::SemBiblioteca)
            s.a.amb.pastaPlataforma = vazia.path();
        PastaArquivo p;
        gravarArquivo(p.final(), "ANTERIOR\r\n");
        EscritorArquivoFiscal arq(p.final(), Codificacao::Ascii);
        ASSERT_TRUE(arq.abrir());
        ASSERT_TRUE(arq.escrever(kLayoutTeste, valoresTeste()));
        EXPECT_FALSE(arq.concluir(&s.a.ctx, Assinatura::SomenteUm)) << int(f);
        // The three causes end in the same general message, so the text does not tell them apart.
        EXPECT_EQ(arq.erro(), QString::fromUtf8("Erro de execução!"));
        EXPECT_EQ(lerArquivo(p.final()), QByteArray("ANTERIOR\r\n")) << int(f);
        EXPECT_EQ(p.conteudo(), QStringList{QStringLiteral("ARQUIVO.TXT")}) << int(f);
    }
}

// Lines built as bytes by a caller go in between the layout's lines in order, counted, and stop
// with the file once it is given up.
TEST(EscritorArquivoFiscal, LinhasJaCodificadasEntreAsDoLayout) {
    PastaArquivo p;
    gravarArquivo(p.final(), "ANTERIOR\r\n");
    {
        EscritorArquivoFiscal arq(p.final(), Codificacao::Ascii);
        ASSERT_TRUE(arq.abrir());
        // Passed without a line ending; the writer adds the CR LF, as it does for lines built from
        // a layout.
        ASSERT_TRUE(arq.escreverCodificada("X1 PRONTA"));
        ASSERT_TRUE(arq.escrever(kLayoutTeste, valoresTeste()));
        ASSERT_TRUE(arq.escreverCodificada(QByteArray("X2 DEPOIS")));
        // Both kinds of line go into one count.
        EXPECT_EQ(arq.linhas(), 3);
        ASSERT_TRUE(arq.concluir(nullptr, Assinatura::Nenhuma)) << arq.erro().toStdString();
    }
    const QList<QByteArray> linhas = lerArquivo(p.final()).split('\n');
    // Splitting at LF leaves the CR on each of the three lines and an empty fourth piece after the
    // last LF. That empty piece shows that nothing follows the final line ending.
    ASSERT_EQ(linhas.size(), 4);
    EXPECT_EQ(linhas[0], QByteArray("X1 PRONTA\r"));
    EXPECT_TRUE(linhas[1].startsWith("X1000042CAFE")) << linhas[1].toStdString();
    EXPECT_EQ(linhas[2], QByteArray("X2 DEPOIS\r"));
    EXPECT_EQ(linhas[3], QByteArray());

    {
        // A second writer over the same name. Its refused line blocks ready-made lines as well, so
        // they cannot be used to carry on with a file already given up.
        EscritorArquivoFiscal arq(p.final(), Codificacao::Ascii);
        ASSERT_TRUE(arq.abrir());
        std::vector<Valor> ruim = valoresTeste();
        ruim[1] = qint64(-5);
        EXPECT_FALSE(arq.escrever(kLayoutTeste, ruim));
        EXPECT_FALSE(arq.escreverCodificada("X1 PRONTA")) << "a file given up takes no more lines";
        EXPECT_FALSE(arq.concluir(nullptr, Assinatura::Nenhuma));
    }
    // Still the file finished by the first writer, recognised by its opening 9 bytes.
    EXPECT_EQ(lerArquivo(p.final()).left(9), QByteArray("X1 PRONTA"));
}

} // namespace
