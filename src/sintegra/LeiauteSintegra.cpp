#include "sintegra/LeiauteSintegra.h"

#include "base/Exato.h"
#include "base/FormaFiscal.h"
#include "base/Variaveis_Globais.h"

namespace lumivo::Sintegra {

using ArquivoFiscal::Campo;
using ArquivoFiscal::LayoutRegistro;
using ArquivoFiscal::Preenchimento;
using ArquivoFiscal::TipoCampo;

namespace {

using T = ArquivoFiscal::TipoCampo;
// Text is filled with blanks on the right, numbers and dates with zeros on the left.
constexpr auto X = Preenchimento::BrancosDireita;
constexpr auto N = Preenchimento::ZerosEsquerda;

// The head of every 60 line: type, subtype, date, serial.
std::vector<Campo> cabecalho60(std::initializer_list<Campo> resto) {
    // These four fields occupy positions 1 to 31, so the first field passed in resto must start at
    // 32.
    std::vector<Campo> c{{"tipo", 1, 2, T::Texto, X},
                         {"subtipo", 3, 1, T::Texto, X},
                         {"data de emissão", 4, 8, T::Data, N},
                         {"número de série de fabricação", 12, 20, T::Texto, X}};
    c.insert(c.end(), resto);
    return c;
}

// Accepts only the ASCII digits 0 to 9: a sign, a separator, a blank or an empty string gives
// false.
bool soNumeros(const QString& s) {
    if (s.isEmpty())
        return false;
    for (const QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

// Each field gives its name, first position, width, type and fill. Fields must follow each other
// without a gap up to position 126: here the CNPJ starts at 3 with width 14, so the next starts at
// 17. Changing one width means moving every later start.
const LayoutRegistro kRegistro10{"10",
                                 kComprimentoSintegra,
                                 {{"tipo", 1, 2, T::Texto, X},
                                  {"CNPJ", 3, 14, T::Contador, N},
                                  {"inscrição estadual", 17, 14, T::Texto, X},
                                  {"nome do contribuinte", 31, 35, T::Texto, X},
                                  {"município", 66, 30, T::Texto, X},
                                  {"unidade da federação", 96, 2, T::Texto, X},
                                  {"fax", 98, 10, T::Contador, N},
                                  {"data inicial", 108, 8, T::Data, N},
                                  {"data final", 116, 8, T::Data, N},
                                  {"código da identificação da estrutura", 124, 1, T::Texto, X},
                                  {"código da natureza das operações", 125, 1, T::Texto, X},
                                  {"código da finalidade", 126, 1, T::Texto, X}}};

const LayoutRegistro kRegistro11{"11",
                                 kComprimentoSintegra,
                                 {{"tipo", 1, 2, T::Texto, X},
                                  {"logradouro", 3, 34, T::Texto, X},
                                  {"número", 37, 5, T::Contador, N},
                                  {"complemento", 42, 22, T::Texto, X},
                                  {"bairro", 64, 15, T::Texto, X},
                                  {"CEP", 79, 8, T::Contador, N},
                                  {"nome do contato", 87, 28, T::Texto, X},
                                  {"telefone", 115, 12, T::Contador, N}}};

const LayoutRegistro kRegistro60M{"60M", kComprimentoSintegra,
                                  cabecalho60({{"número de ordem do equipamento", 32, 3, T::Contador, N},
                                               {"modelo de documento fiscal", 35, 2, T::Texto, X},
                                               {"COO inicial", 37, 6, T::Contador, N},
                                               {"COO final", 43, 6, T::Contador, N},
                                               {"contador de redução Z", 49, 6, T::Contador, N},
                                               {"contador de reinício de operação", 55, 3, T::Contador, N},
                                               {"valor da venda bruta", 58, 16, T::Dinheiro, N},
                                               {"valor do totalizador geral", 74, 16, T::Dinheiro, N},
                                               {"brancos", 90, 37, T::Texto, X}})};

const LayoutRegistro kRegistro60A{"60A", kComprimentoSintegra,
                                  cabecalho60({{"situação tributária/alíquota", 32, 4, T::Texto, X},
                                               {"valor acumulado no totalizador parcial", 36, 12, T::Dinheiro, N},
                                               {"brancos", 48, 79, T::Texto, X}})};

const LayoutRegistro kRegistro60D{"60D", kComprimentoSintegra,
                                  cabecalho60({{"código do produto", 32, 14, T::Texto, X},
                                               {"quantidade", 46, 13, T::Quantidade, N},
                                               {"valor", 59, 16, T::Dinheiro, N},
                                               {"base de cálculo do ICMS", 75, 16, T::Dinheiro, N},
                                               {"situação tributária/alíquota", 91, 4, T::Texto, X},
                                               {"valor do ICMS", 95, 13, T::Dinheiro, N},
                                               {"brancos", 108, 19, T::Texto, X}})};

// The widths are not those of 60D: the ICMS base has 12 positions here against 16 there, and the
// tax 12 against 13, so the fields cannot be swapped between the two.
const LayoutRegistro kRegistro60I{"60I", kComprimentoSintegra,
                                  cabecalho60({{"modelo de documento fiscal", 32, 2, T::Texto, X},
                                               {"número do documento fiscal", 34, 6, T::Contador, N},
                                               {"número do item", 40, 3, T::Contador, N},
                                               {"código do produto", 43, 14, T::Texto, X},
                                               {"quantidade", 57, 13, T::Quantidade, N},
                                               {"valor da mercadoria", 70, 13, T::Dinheiro, N},
                                               {"base de cálculo do ICMS", 83, 12, T::Dinheiro, N},
                                               {"situação tributária/alíquota", 95, 4, T::Texto, X},
                                               {"valor do ICMS", 99, 12, T::Dinheiro, N},
                                               {"brancos", 111, 16, T::Texto, X}})};

// The pairs of record 90 are written as one text field (ArquivoSintegra.cpp builds it from the
// counters): the writer checks the line's length and the fixed fields.
const LayoutRegistro kRegistro90{"90",
                                 kComprimentoSintegra,
                                 {{"tipo", 1, 2, T::Texto, X},
                                  {"CNPJ", 3, 14, T::Contador, N},
                                  {"inscrição estadual", 17, 14, T::Texto, X},
                                  {"totais", 31, 95, T::Texto, X},
                                  {"número de registros tipo 90", 126, 1, T::Contador, N}}};

// Keeps leading zeros and the order of the digits: "01.234-5" becomes "012345".
QString soDigitos(const QString& texto) {
    QString d;
    d.reserve(texto.size());
    for (const QChar c : texto)
        if (c >= u'0' && c <= u'9')
            d += c;
    return d;
}

// A longer serial keeps its last 20 characters, the width of the serial field in the 60 lines.
QString serieSintegra(const QString& serie) {
    const QString s = serie.trimmed();
    return s.size() > 20 ? s.right(20) : s;
}

// Four digits are taken as already being hundredths of a percent and returned unchanged, so "1800"
// means 18.00%. Other text is read as a percentage: "18" gives 1800 and "7" gives "0700".
std::optional<QString> aliquotaQuatroDigitos(const QString& taxa) {
    const QString s = FormaFiscal::situacao(taxa);
    if (s.isEmpty())
        return std::nullopt;
    if (s.size() == 4 && soNumeros(s))
        return s;
    // The value is held in hundredths. One above 10000 that is a whole number of percent is
    // divided by 100, so 180000 becomes 1800; 18050 is not, stays as it is and is refused below.
    auto centesimos = Exato::ler(s, 2);
    if (!centesimos || *centesimos < 0)
        return std::nullopt;
    // "1800" typed without its decimals: a slot registered in hundredths.
    if (*centesimos > 100 * 100 && *centesimos % 100 == 0)
        *centesimos /= 100;
    // The field has four digits, so exactly 100% (10000) is refused as well.
    if (*centesimos > 9999)
        return std::nullopt;
    return QString::number(*centesimos).rightJustified(4, u'0');
}

// Slots count from 1 and the array from 0, so slot 3 reads index 2. The range test must come
// before the access; a blank slot has no rate and gives nullopt.
std::optional<QString> aliquotaDoSlot(const EstadoGlobal& g, int slot) {
    if (slot < 1 || slot > 16)
        return std::nullopt;
    const QString taxa = g.ValorAliquota[static_cast<size_t>(slot - 1)].trimmed();
    if (taxa.isEmpty())
        return std::nullopt;
    return aliquotaQuatroDigitos(taxa);
}

// codigoEhSlot decides how a numeric code is read: "03" is the third registered rate when true,
// but a rate of 3% ("0300") when false. The letters are matched in upper case only.
std::optional<QString> situacaoTributaria(const QString& codigo, const EstadoGlobal& g, bool codigoEhSlot) {
    const QString c = codigo.trimmed();
    if (c == QLatin1String("F") || c == QLatin1String("I") || c == QLatin1String("N"))
        return c;
    if (codigoEhSlot) {
        // Two digits at most, so a full rate such as "1800" is not mistaken for a slot. "0" and
        // "17" pass here and are refused by aliquotaDoSlot.
        if (c.size() > 2 || !soNumeros(c))
            return std::nullopt;
        return aliquotaDoSlot(g, c.toInt());
    }
    return aliquotaQuatroDigitos(c);
}

qint64 icmsCentavos(qint64 baseCentavos, const QString& aliquota4) {
    return icmsCentavos(baseCentavos, aliquota4.toLongLong());
}

// Cents times hundredths of a percent, divided by 10000 with halves rounded away from zero: 1025
// at 1800 is 1845000, plus 5000 and divided gives 185. Integer division truncates toward zero, so
// a negative product is negated first and -1025 gives -185. The 128-bit product keeps a large base
// from overflowing before the division.
qint64 icmsCentavos(qint64 baseCentavos, qint64 taxa) {
    const __int128 produto = static_cast<__int128>(baseCentavos) * taxa;
    const __int128 meio = 5000;
    const __int128 r = produto >= 0 ? (produto + meio) / 10000 : -((-produto + meio) / 10000);
    return static_cast<qint64>(r);
}

} // namespace lumivo::Sintegra
