#pragma once
// A checker of the Sintegra file written from the public layout of Convênio ICMS 57/95 (its
// Manual de Orientação), not from the writer's tables, for every Sintegra test: each line 126
// characters and CR LF, plain ASCII; the digits of every numeric field of each record type and
// real dates; the record order (10, 11, then the types ascending, 60 by date, serial and M, A, D,
// I; 90 last); and record 90 against the lines: the same CNPJ and IE as record 10, a pair for
// every type present with its count, "99" with every line, the number of 90 lines at 126 and a
// further 90 line only when the pairs do not fit in one; and every product code of 54, 60D, 60I,
// 60R, 61R and 74 with its 75.

#include <QByteArray>
#include <QDate>
#include <QList>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace lumivo::teste::sintegra {

struct CampoN {
    int inicio; // 1-based
    int largura;
    char tipo; // 'N' digits, 'D' a date yyyymmdd, 'B' blanks
};

// Numeric, date and filler fields per record (the subtype letter for 60 and the "R" forms).
inline const std::map<QByteArray, std::vector<CampoN>>& camposSintegra() {
    static const std::map<QByteArray, std::vector<CampoN>> c{
        {"10", {{3, 14, 'N'}, {98, 10, 'N'}, {108, 8, 'D'}, {116, 8, 'D'}}},
        {"11", {{37, 5, 'N'}, {79, 8, 'N'}, {115, 12, 'N'}}},
        {"50", {{3, 14, 'N'}, {31, 8, 'D'}, {41, 2, 'N'}, {46, 6, 'N'}, {52, 4, 'N'}, {57, 13, 'N'}, {70, 13, 'N'},
                {83, 13, 'N'}, {96, 13, 'N'}, {109, 13, 'N'}, {122, 4, 'N'}}},
        {"54", {{3, 14, 'N'}, {17, 2, 'N'}, {22, 6, 'N'}, {28, 4, 'N'}, {35, 3, 'N'}, {52, 11, 'N'}, {63, 12, 'N'},
                {75, 12, 'N'}, {87, 12, 'N'}, {99, 12, 'N'}, {111, 12, 'N'}, {123, 4, 'N'}}},
        {"60M", {{4, 8, 'D'}, {32, 3, 'N'}, {37, 6, 'N'}, {43, 6, 'N'}, {49, 6, 'N'}, {55, 3, 'N'}, {58, 16, 'N'},
                 {74, 16, 'N'}, {90, 37, 'B'}}},
        {"60A", {{4, 8, 'D'}, {36, 12, 'N'}, {48, 79, 'B'}}},
        {"60D", {{4, 8, 'D'}, {46, 13, 'N'}, {59, 16, 'N'}, {75, 16, 'N'}, {95, 13, 'N'}, {108, 19, 'B'}}},
        {"60I", {{4, 8, 'D'}, {34, 6, 'N'}, {40, 3, 'N'}, {57, 13, 'N'}, {70, 13, 'N'}, {83, 12, 'N'}, {99, 12, 'N'},
                 {111, 16, 'B'}}},
        {"60R", {{4, 6, 'N'}, {24, 13, 'N'}, {37, 16, 'N'}, {53, 16, 'N'}, {73, 54, 'B'}}},
        {"61", {{31, 8, 'D'}, {39, 2, 'N'}, {46, 6, 'N'}, {52, 6, 'N'}, {58, 13, 'N'}, {71, 13, 'N'}, {84, 12, 'N'},
                {96, 13, 'N'}, {109, 13, 'N'}, {122, 4, 'N'}}},
        {"61R", {{4, 6, 'N'}, {24, 13, 'N'}, {37, 16, 'N'}, {53, 16, 'N'}, {69, 4, 'N'}, {73, 54, 'B'}}},
        {"74", {{3, 8, 'D'}, {25, 13, 'N'}, {38, 13, 'N'}, {52, 14, 'N'}, {82, 45, 'B'}}},
        {"75", {{3, 8, 'D'}, {11, 8, 'D'}, {100, 5, 'N'}, {105, 4, 'N'}, {109, 5, 'N'}, {114, 13, 'N'}}},
        {"90", {{3, 14, 'N'}, {126, 1, 'N'}}},
    };
    return c;
}

// The X4 situation of 60A, 60D and 60I: a rate in four digits or one of the codes.
inline bool situacaoValida(const QByteArray& s, bool comCancDesc) {
    static const QList<QByteArray> codigos{"F   ", "I   ", "N   ", "ISS "};
    if (codigos.contains(s))
        return true;
    if (comCancDesc && (s == "CANC" || s == "DESC"))
        return true;
    for (const char c : s)
        if (c < '0' || c > '9')
            return false;
    return s.size() == 4;
}

inline std::string conferirCampos(const QByteArray& l, const QByteArray& registro) {
    const auto it = camposSintegra().find(registro);
    if (it == camposSintegra().end())
        return "registro " + registro.toStdString() + " fora do leiaute";
    for (const CampoN& c : it->second) {
        const QByteArray v = l.mid(c.inicio - 1, c.largura);
        const std::string onde = "registro " + registro.toStdString() + " posição " + std::to_string(c.inicio) + ": \"" +
                                 v.toStdString() + "\" ";
        if (c.tipo == 'B') {
            if (v != QByteArray(c.largura, ' '))
                return onde + "não está em branco";
            continue;
        }
        for (const char ch : v)
            if (ch < '0' || ch > '9')
                return onde + "não é numérico";
        if (c.tipo == 'D' && v != QByteArray(8, '0') && !QDate::fromString(QString::fromLatin1(v), "yyyyMMdd").isValid())
            return onde + "não é uma data";
    }
    if (registro == "60A" && !situacaoValida(l.mid(31, 4), true))
        return "60A situação \"" + l.mid(31, 4).toStdString() + "\" inválida";
    if (registro == "60D" && !situacaoValida(l.mid(90, 4), false))
        return "60D situação \"" + l.mid(90, 4).toStdString() + "\" inválida";
    if (registro == "60I" && !situacaoValida(l.mid(94, 4), true))
        return "60I situação \"" + l.mid(94, 4).toStdString() + "\" inválida";
    if (registro == "60M" && l.mid(34, 2) != "2D")
        return "60M modelo \"" + l.mid(34, 2).toStdString() + "\" não é 2D";
    if (registro == "60I" && l.mid(31, 2) != "2D")
        return "60I modelo \"" + l.mid(31, 2).toStdString() + "\" não é 2D";
    return {};
}

// The record's name: "60M", "61R" for the subtyped ones, the two digits otherwise.
inline QByteArray nomeRegistro(const QByteArray& l) {
    const QByteArray tipo = l.left(2);
    if (tipo == "60" || (tipo == "61" && l.at(2) == 'R'))
        return l.left(3);
    return tipo;
}

// Empty when the file follows the layout; else the first fault, with its line.
inline std::string conferirSintegra(const QByteArray& arquivo) {
    if (arquivo.isEmpty() || !arquivo.endsWith("\r\n"))
        return "arquivo vazio ou sem CR LF no fim";
    const QList<QByteArray> brutas = arquivo.left(arquivo.size() - 2).split('\n');
    QList<QByteArray> linhas;
    for (qsizetype n = 0; n < brutas.size(); ++n) {
        QByteArray l = brutas[n];
        const std::string onde = "linha " + std::to_string(n + 1) + ": ";
        if (n + 1 < brutas.size()) {
            if (!l.endsWith('\r'))
                return onde + "sem CR antes do LF";
            l.chop(1);
        }
        if (l.size() != 126)
            return onde + "tem " + std::to_string(l.size()) + " caracteres";
        for (const char c : l)
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e)
                return onde + "caractere fora do ASCII";
        if (const std::string e = conferirCampos(l, nomeRegistro(l)); !e.empty())
            return onde + e;
        linhas << l;
    }
    // Order: 10, 11 first; then the types ascending; 60 M/A/D/I by date, serial, subtype.
    if (linhas.size() < 3 || linhas[0].left(2) != "10" || linhas[1].left(2) != "11")
        return "10 e 11 não são as duas primeiras linhas";
    const auto ordem60 = [](const QByteArray& l) {
        static const QByteArray sub = "MADI";
        return std::tuple{l.mid(3, 8), l.mid(11, 20), sub.indexOf(l.at(2))};
    };
    std::map<int, long long> contagem;
    int anterior = 11;
    QByteArray ultimo60;
    qsizetype primeiro90 = -1;
    for (qsizetype n = 2; n < linhas.size(); ++n) {
        const QByteArray& l = linhas[n];
        const int tipo = l.left(2).toInt();
        const std::string onde = "linha " + std::to_string(n + 1) + ": ";
        if (tipo < anterior)
            return onde + "tipo " + std::to_string(tipo) + " depois do tipo " + std::to_string(anterior);
        if (tipo == 10 || tipo == 11)
            return onde + "registro " + std::to_string(tipo) + " repetido";
        if (tipo == 60 && l.at(2) != 'R') {
            if (!ultimo60.isEmpty() && ordem60(l) < ordem60(ultimo60))
                return onde + "60 fora da ordem de data, série e subtipo";
            ultimo60 = l;
        }
        if (tipo == 90 && primeiro90 < 0)
            primeiro90 = n;
        if (tipo != 90)
            ++contagem[tipo];
        anterior = tipo;
    }
    if (primeiro90 < 0)
        return "sem registro 90";
    // Record 90 against the lines.
    const qsizetype linhas90 = linhas.size() - primeiro90;
    std::map<int, long long> declarados;
    for (qsizetype n = primeiro90; n < linhas.size(); ++n) {
        const QByteArray& l = linhas[n];
        const std::string onde = "linha " + std::to_string(n + 1) + " (90): ";
        if (l.mid(2, 28) != linhas[0].mid(2, 28))
            return onde + "CNPJ e IE diferentes dos do registro 10";
        if (l.mid(125, 1) != QByteArray::number(linhas90))
            return onde + "posição 126 não é o número de registros 90";
        int pares = 0;
        for (int p = 30; p + 10 <= 125; p += 10) {
            const QByteArray par = l.mid(p, 10);
            if (par == QByteArray(10, ' '))
                break;
            for (const char c : par)
                if (c < '0' || c > '9')
                    return onde + "par \"" + par.toStdString() + "\" não numérico";
            const int tipo = par.left(2).toInt();
            if (declarados.contains(tipo))
                return onde + "tipo " + std::to_string(tipo) + " totalizado duas vezes";
            declarados[tipo] = par.mid(2).toLongLong();
            ++pares;
        }
        if (l.mid(30 + 10 * pares, 95 - 10 * pares) != QByteArray(95 - 10 * pares, ' '))
            return onde + "posições depois dos pares não estão em branco";
        if (n + 1 < linhas.size() && pares != 9)
            return onde + "registro 90 a mais sem que os pares tenham enchido o anterior";
    }
    // Every product code of 54, 60D, 60I, 60R, 61R and 74 has its 75 (the same text, blanks trimmed).
    std::set<QByteArray> codigos75;
    for (const QByteArray& l : linhas)
        if (l.startsWith("75"))
            codigos75.insert(l.mid(18, 14).trimmed());
    for (const QByteArray& l : linhas) {
        const QByteArray r = nomeRegistro(l);
        const int inicio = r == "54"                  ? 37
                           : r == "60D"               ? 31
                           : r == "60I"               ? 42
                           : r == "60R" || r == "61R" ? 9
                           : r == "74"                ? 10
                                                      : -1;
        if (inicio < 0)
            continue;
        const QByteArray codigo = l.mid(inicio, 14).trimmed();
        if (r == "54" && l.mid(34, 3) == "991")
            continue; // the freight line has no product
        if (!codigos75.contains(codigo))
            return "código \"" + codigo.toStdString() + "\" do registro " + r.toStdString() + " sem registro 75";
    }
    if (!declarados.contains(99) || declarados[99] != linhas.size())
        return "total 99 diferente do número de linhas (" + std::to_string(linhas.size()) + ")";
    declarados.erase(99);
    if (declarados != contagem) {
        std::string d;
        for (const auto& [t, n] : contagem)
            d += " " + std::to_string(t) + "=" + std::to_string(n);
        return "totais do registro 90 não batem com as linhas:" + d;
    }
    return {};
}

} // namespace lumivo::teste::sintegra
