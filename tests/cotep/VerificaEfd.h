#pragma once
// A checker of the COTEP period file written from the public EFD ICMS/IPI rules (Ato COTEPE/ICMS
// 09/08, layout "004", and its Guia Prático), not from the writer's tables. It checks:
//   - bytes: every line ends with CR LF, no other control byte, ISO-8859-1 (one byte a character);
//     the EAD line of the signature, when present, is last and outside every count;
//   - framing: `|REG|f2|...|fn|`, a known register type, its number of fields (REG included) as
//     the layout gives it;
//   - values: dates ddmmaaaa that exist; numbers with a decimal comma (never a point), no sign, no
//     thousands separator, at most the layout's decimals; counts as plain digits, no leading zero;
//   - structure: 0000 first and 9999 last, blocks 0 C D E G H 1 9 in that order, each opened by
//     its x001 (indicator 0 with data, 1 with nothing between x001 and x990) and closed by x990;
//   - counts: each x990 against its block's lines (x001 and x990 included, 0000 in block 0), one
//     9900 for every register type present (9900, 9990 and 9999 included) and none for a type
//     absent, each 9900 against the lines of its type, 9990 against block 9 (9999 included) and
//     9999 against every line;
//   - references: every code a line of blocks 0, C and H uses is listed in block 0: participants
//     (0150), units (0190), items (0200) and natures of operation (0400).
//
// Use:
//     const auto efd = teste::efd::verificaEfd(bytesDoArquivo);
//     EXPECT_TRUE(efd.ok()) << efd.relatorio();
//     efd.linhas        // the lines before the EAD line, without CR LF, as Latin-1 text
//     efd.campos(i)     // the fields of line i, REG first
//     efd.doTipo("0190")// the lines of one type, split into fields

#include <QByteArray>
#include <QDate>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace lumivo::teste::efd {

struct Layout {
    int campos;                     // REG included
    std::set<int> datas;            // ddmmaaaa
    std::map<int, int> numeros;     // field -> most decimals (0: whole number)
    std::set<int> contagens;        // plain digits, no leading zero
};

// Field numbers count from 1, REG being field 1, as the layout's tables do.
inline const std::map<QString, Layout>& layoutsEfd() {
    auto faixa = [](int de, int ate, int casas) {
        std::map<int, int> m;
        for (int i = de; i <= ate; ++i)
            m[i] = casas;
        return m;
    };
    static const std::map<QString, Layout> l = [&] {
        std::map<QString, Layout> m;
        m[QStringLiteral("0000")] = {15, {4, 5}, {}, {}};
        m[QStringLiteral("0001")] = {2, {}, {}, {}};
        m[QStringLiteral("0005")] = {10, {}, {}, {}};
        m[QStringLiteral("0100")] = {14, {}, {}, {}};
        m[QStringLiteral("0150")] = {13, {}, {}, {}};
        m[QStringLiteral("0190")] = {3, {}, {}, {}};
        m[QStringLiteral("0200")] = {12, {}, {{12, 2}}, {}};
        m[QStringLiteral("0400")] = {3, {}, {}, {}};
        m[QStringLiteral("0990")] = {2, {}, {}, {2}};
        m[QStringLiteral("C001")] = {2, {}, {}, {}};
        {
            // C100: VL_DOC, VL_DESC, VL_ABAT_NT, VL_MERC, then VL_FRT to VL_COFINS_ST.
            std::map<int, int> n = faixa(18, 29, 2);
            for (int i : {12, 14, 15, 16})
                n[i] = 2;
            m[QStringLiteral("C100")] = {29, {10, 11}, n, {}};
        }
        {
            std::map<int, int> n = faixa(13, 18, 2);
            n[5] = 5;  // QTD
            n[7] = 2;  // VL_ITEM
            n[8] = 2;  // VL_DESC
            for (int i : {22, 23, 24, 26, 30, 32, 36})
                n[i] = 2;
            for (int i : {27, 29, 33, 35})
                n[i] = 4; // PIS/COFINS rates
            n[28] = 3;
            n[34] = 3;
            m[QStringLiteral("C170")] = {37, {}, n, {}};
        }
        m[QStringLiteral("C190")] = {12, {}, faixa(4, 11, 2), {}};
        m[QStringLiteral("C350")] = {12, {5}, faixa(7, 11, 2), {}};
        m[QStringLiteral("C370")] = {7, {}, {{4, 5}, {6, 2}, {7, 2}}, {}};
        m[QStringLiteral("C390")] = {9, {}, faixa(4, 8, 2), {}};
        m[QStringLiteral("C400")] = {5, {}, {}, {}};
        m[QStringLiteral("C405")] = {7, {2}, {{3, 0}, {4, 0}, {5, 0}, {6, 2}, {7, 2}}, {}};
        m[QStringLiteral("C410")] = {3, {}, faixa(2, 3, 2), {}};
        m[QStringLiteral("C420")] = {5, {}, {{3, 2}}, {}};
        m[QStringLiteral("C460")] = {10, {5}, faixa(6, 8, 2), {}};
        m[QStringLiteral("C470")] = {11, {}, {{3, 3}, {4, 3}, {6, 2}, {9, 2}, {10, 2}, {11, 2}}, {}};
        m[QStringLiteral("C490")] = {8, {}, faixa(4, 7, 2), {}};
        m[QStringLiteral("C990")] = {2, {}, {}, {2}};
        for (const char* b : {"D", "E", "G", "1"}) {
            m[QString::fromLatin1(b) + QStringLiteral("001")] = {2, {}, {}, {}};
            m[QString::fromLatin1(b) + QStringLiteral("990")] = {2, {}, {}, {2}};
        }
        m[QStringLiteral("H001")] = {2, {}, {}, {}};
        m[QStringLiteral("H005")] = {3, {2}, {{3, 2}}, {}};
        m[QStringLiteral("H010")] = {10, {}, {{4, 3}, {5, 6}, {6, 2}}, {}};
        m[QStringLiteral("H990")] = {2, {}, {}, {2}};
        m[QStringLiteral("9001")] = {2, {}, {}, {}};
        m[QStringLiteral("9900")] = {3, {}, {}, {3}};
        m[QStringLiteral("9990")] = {2, {}, {}, {2}};
        m[QStringLiteral("9999")] = {2, {}, {}, {2}};
        return m;
    }();
    return l;
}

struct ResultadoEfd {
    std::vector<std::string> erros;
    QStringList linhas;  // before the EAD line, without CR LF
    QByteArray ead;      // the EAD line without its line end, empty when absent

    bool ok() const { return erros.empty(); }
    std::string relatorio() const {
        std::string s;
        for (const std::string& e : erros)
            s += e + "\n";
        return s;
    }
    QStringList campos(int i) const {
        QStringList c = linhas.at(i).split(QLatin1Char('|'));
        c.removeFirst();
        c.removeLast();
        return c;
    }
    std::vector<QStringList> doTipo(const QString& reg) const {
        std::vector<QStringList> r;
        for (int i = 0; i < linhas.size(); ++i)
            if (linhas.at(i).mid(1, 4) == reg)
                r.push_back(campos(i));
        return r;
    }
};

namespace detalhe {

inline bool contagemValida(const QString& s) {
    static const QRegularExpression re(QStringLiteral("^(0|[1-9][0-9]*)$"));
    return re.match(s).hasMatch();
}

inline bool numeroValido(const QString& s, int casas) {
    static const QRegularExpression inteiro(QStringLiteral("^[0-9]+$"));
    static const QRegularExpression decimal(QStringLiteral("^[0-9]+,([0-9]+)$"));
    if (inteiro.match(s).hasMatch())
        return true;
    const auto m = decimal.match(s);
    return casas > 0 && m.hasMatch() && m.captured(1).size() <= casas;
}

inline bool dataValida(const QString& s) {
    static const QRegularExpression re(QStringLiteral("^[0-9]{8}$"));
    return re.match(s).hasMatch() && QDate::fromString(s, QStringLiteral("ddMMyyyy")).isValid();
}

} // namespace detalhe

inline ResultadoEfd verificaEfd(const QByteArray& bytes) {
    using detalhe::contagemValida;
    ResultadoEfd r;
    auto erro = [&r](int linha, const QString& texto) {
        r.erros.push_back(QStringLiteral("linha %1: %2").arg(linha).arg(texto).toStdString());
    };

    // Lines and the EAD.
    qsizetype pos = 0;
    int n = 0;
    while (pos < bytes.size()) {
        ++n;
        const qsizetype fim = bytes.indexOf("\r\n", pos);
        const QByteArray linha = bytes.mid(pos, fim < 0 ? -1 : fim - pos);
        if (linha.startsWith("EAD")) {
            r.ead = linha;
            const qsizetype depois = fim < 0 ? bytes.size() : fim + 2;
            if (depois != bytes.size())
                erro(n, QStringLiteral("o EAD não é a última linha"));
            break;
        }
        if (fim < 0)
            erro(n, QStringLiteral("sem CR LF no fim"));
        for (const char c : linha)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
                erro(n, QStringLiteral("byte de controle %1").arg(static_cast<int>(static_cast<unsigned char>(c))));
                break;
            }
        r.linhas << QString::fromLatin1(linha);
        pos = fim < 0 ? bytes.size() : fim + 2;
    }
    if (r.linhas.isEmpty()) {
        r.erros.push_back("arquivo vazio");
        return r;
    }

    // Framing, fields and values.
    std::vector<QString> tipos;
    for (int i = 0; i < r.linhas.size(); ++i) {
        const QString& l = r.linhas.at(i);
        const int num = i + 1;
        tipos.push_back(l.mid(1, 4));
        if (!l.startsWith(QLatin1Char('|')) || !l.endsWith(QLatin1Char('|')) || l.size() < 6 || l.at(5) != QLatin1Char('|')) {
            erro(num, QStringLiteral("moldura inválida: %1").arg(l));
            continue;
        }
        const auto it = layoutsEfd().find(tipos.back());
        if (it == layoutsEfd().end()) {
            erro(num, QStringLiteral("registro desconhecido %1").arg(tipos.back()));
            continue;
        }
        const Layout& lay = it->second;
        const QStringList c = r.campos(i);
        if (c.size() != lay.campos) {
            erro(num, QStringLiteral("%1 com %2 campos, o leiaute tem %3: %4").arg(tipos.back()).arg(c.size()).arg(lay.campos).arg(l));
            continue;
        }
        for (int f : lay.datas)
            if (!c.at(f - 1).isEmpty() && !detalhe::dataValida(c.at(f - 1)))
                erro(num, QStringLiteral("%1 campo %2: data \"%3\" fora de ddmmaaaa").arg(tipos.back()).arg(f).arg(c.at(f - 1)));
        for (const auto& [f, casas] : lay.numeros)
            if (!c.at(f - 1).isEmpty() && !detalhe::numeroValido(c.at(f - 1), casas))
                erro(num, QStringLiteral("%1 campo %2: número \"%3\" (vírgula decimal, até %4 casas)")
                              .arg(tipos.back()).arg(f).arg(c.at(f - 1)).arg(casas));
        for (int f : lay.contagens)
            if (!contagemValida(c.at(f - 1)))
                erro(num, QStringLiteral("%1 campo %2: contagem \"%3\"").arg(tipos.back()).arg(f).arg(c.at(f - 1)));
    }
    if (!r.erros.empty())
        return r;

    // Order of the blocks, x001 and x990.
    if (tipos.front() != QLatin1String("0000"))
        erro(1, QStringLiteral("a primeira linha não é 0000"));
    if (tipos.back() != QLatin1String("9999"))
        erro(static_cast<int>(tipos.size()), QStringLiteral("a última linha não é 9999"));
    if (tipos.size() > 1 && tipos[1] != QLatin1String("0001"))
        erro(2, QStringLiteral("a segunda linha não é 0001"));
    const QString ordem = QStringLiteral("0CDEGH19");
    std::map<QChar, int> linhasBloco;
    int blocoAtual = 0;
    for (size_t i = 0; i < tipos.size(); ++i) {
        const QChar b = tipos[i].at(0);
        const int k = static_cast<int>(ordem.indexOf(b));
        if (k < blocoAtual) {
            erro(static_cast<int>(i + 1), QStringLiteral("%1 fora da ordem dos blocos").arg(tipos[i]));
            return r;
        }
        if (k > blocoAtual) {
            if (tipos[i] != QString(b) + QStringLiteral("001"))
                erro(static_cast<int>(i + 1), QStringLiteral("bloco %1 não abre com %1001").arg(b));
            if (i > 0 && k > blocoAtual && tipos[i - 1].mid(1) != QLatin1String("990") && ordem.at(blocoAtual) != QLatin1Char('9'))
                erro(static_cast<int>(i), QStringLiteral("bloco %1 não fecha com %1990").arg(ordem.at(blocoAtual)));
        }
        blocoAtual = k;
        ++linhasBloco[b];
    }
    for (const QChar b : ordem)
        if (!linhasBloco.count(b))
            r.erros.push_back(QStringLiteral("falta o bloco %1").arg(b).toStdString());
    for (int i = 0; i < r.linhas.size(); ++i) {
        const QString& t = tipos[static_cast<size_t>(i)];
        const QChar b = t.at(0);
        if (t.mid(1) == QLatin1String("001")) {
            const QString ind = r.campos(i).at(1);
            if (ind != QLatin1String("0") && ind != QLatin1String("1"))
                erro(i + 1, QStringLiteral("%1: indicador \"%2\"").arg(t, ind));
            if (ind == QLatin1String("1") && linhasBloco[b] != 2)
                erro(i + 1, QStringLiteral("%1 sem dados (1) num bloco com %2 linhas").arg(t).arg(linhasBloco[b]));
            if (ind == QLatin1String("0") && linhasBloco[b] == 2 && b != QLatin1Char('9'))
                erro(i + 1, QStringLiteral("%1 com dados (0) num bloco vazio").arg(t));
        }
        if (t.mid(1) == QLatin1String("990") && b != QLatin1Char('9')) {
            const qint64 dito = r.campos(i).at(1).toLongLong();
            if (dito != linhasBloco[b])
                erro(i + 1, QStringLiteral("%1 diz %2, o bloco tem %3 linhas").arg(t).arg(dito).arg(linhasBloco[b]));
        }
    }

    // Block 9 against the lines.
    std::map<QString, qint64> porTipo;
    for (const QString& t : tipos)
        ++porTipo[t];
    std::map<QString, qint64> ditos;
    for (int i = 0; i < r.linhas.size(); ++i) {
        const QString& t = tipos[static_cast<size_t>(i)];
        const QStringList c = r.campos(i);
        if (t == QLatin1String("9900")) {
            if (ditos.count(c.at(1)))
                erro(i + 1, QStringLiteral("9900 repetido para %1").arg(c.at(1)));
            ditos[c.at(1)] = c.at(2).toLongLong();
        } else if (t == QLatin1String("9990")) {
            if (c.at(1).toLongLong() != linhasBloco[QLatin1Char('9')])
                erro(i + 1, QStringLiteral("9990 diz %1, o bloco 9 tem %2 linhas").arg(c.at(1)).arg(linhasBloco[QLatin1Char('9')]));
        } else if (t == QLatin1String("9999")) {
            if (c.at(1).toLongLong() != r.linhas.size())
                erro(i + 1, QStringLiteral("9999 diz %1, o arquivo tem %2 linhas").arg(c.at(1)).arg(r.linhas.size()));
        }
    }
    for (const auto& [t, q] : porTipo) {
        const auto it = ditos.find(t);
        if (it == ditos.end())
            r.erros.push_back(QStringLiteral("sem 9900 para %1").arg(t).toStdString());
        else if (it->second != q)
            r.erros.push_back(QStringLiteral("9900 de %1 diz %2, há %3 linhas").arg(t).arg(it->second).arg(q).toStdString());
    }
    for (const auto& [t, q] : ditos)
        if (!porTipo.count(t))
            r.erros.push_back(QStringLiteral("9900 de %1 (%2) sem nenhuma linha desse tipo").arg(t).arg(q).toStdString());

    // References into block 0 (field numbers as above, REG being 1).
    struct Referencia {
        const char* registro;
        int campo;
        const char* cadastro;
    };
    static const Referencia referencias[] = {
        {"0200", 6, "0190"},  {"C100", 4, "0150"}, {"C170", 3, "0200"}, {"C170", 6, "0190"},
        {"C170", 12, "0400"}, {"C370", 3, "0200"}, {"C370", 5, "0190"}, {"C470", 2, "0200"},
        {"C470", 5, "0190"},  {"H010", 2, "0200"}, {"H010", 3, "0190"},
    };
    std::map<QString, std::set<QString>> cadastrados;
    for (int i = 0; i < r.linhas.size(); ++i) {
        const QString& t = tipos[static_cast<size_t>(i)];
        if (t == QLatin1String("0150") || t == QLatin1String("0190") || t == QLatin1String("0200") ||
            t == QLatin1String("0400"))
            cadastrados[t].insert(r.campos(i).at(1));
    }
    for (int i = 0; i < r.linhas.size(); ++i) {
        const QString& t = tipos[static_cast<size_t>(i)];
        for (const Referencia& ref : referencias) {
            if (t != QLatin1String(ref.registro))
                continue;
            const QString codigo = r.campos(i).at(ref.campo - 1);
            const QString cadastro = QString::fromLatin1(ref.cadastro);
            if (!codigo.isEmpty() && !cadastrados[cadastro].count(codigo))
                erro(i + 1, QStringLiteral("%1 campo %2: \"%3\" sem %4").arg(t).arg(ref.campo).arg(codigo, cadastro));
        }
    }
    return r;
}

} // namespace lumivo::teste::efd
