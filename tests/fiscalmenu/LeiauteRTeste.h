#pragma once
// A reader of the public R-file layout of the Movimento por ECF file (ER-PAF-ECF annex), written
// from that layout and not from the writer's tables: every line's width per record, the record
// order, digits-only numeric fields, valid dates and times, the EAD line last.

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QTime>

#include <map>
#include <string>
#include <vector>

namespace lumivo::teste::leiauteR {

struct CampoR {
    int inicio; // 1-based
    int largura;
    char tipo; // 'N' digits, 'D' yyyymmdd (or zeros), 'H' hhmmss (or zeros), 'F' "S" or "N"
};

inline const std::map<QByteArray, std::pair<int, std::vector<CampoR>>>& leiauteR() {
    static const std::vector<CampoR> cab{{45, 2, 'N'}};
    const auto com = [](std::vector<CampoR> v) {
        v.insert(v.begin(), cab.begin(), cab.end());
        return v;
    };
    static const std::map<QByteArray, std::pair<int, std::vector<CampoR>>> l{
        {"R01", {310, {{82, 8, 'D'}, {90, 6, 'H'}, {96, 3, 'N'}, {99, 14, 'N'}, {127, 14, 'N'}, {291, 8, 'D'},
                       {299, 8, 'D'}, {307, 4, 'N'}}}},
        {"R02", {101, com({{47, 6, 'N'}, {53, 6, 'N'}, {59, 6, 'N'}, {65, 8, 'D'}, {73, 8, 'D'}, {81, 6, 'H'},
                           {87, 14, 'N'}, {101, 1, 'F'}})}},
        {"R03", {72, com({{47, 6, 'N'}, {60, 13, 'N'}})}},
        {"R04", {191, com({{47, 6, 'N'}, {53, 6, 'N'}, {59, 8, 'D'}, {67, 14, 'N'}, {81, 13, 'N'}, {95, 13, 'N'},
                           {109, 14, 'N'}, {123, 1, 'F'}, {124, 13, 'N'}, {178, 14, 'N'}})}},
        {"R05", {268, com({{47, 6, 'N'}, {53, 6, 'N'}, {59, 3, 'N'}, {176, 7, 'N'}, {186, 8, 'N'}, {194, 8, 'N'},
                           {202, 8, 'N'}, {210, 14, 'N'}, {231, 1, 'F'}, {232, 7, 'N'}, {239, 13, 'N'}, {252, 13, 'N'},
                           {267, 1, 'N'}, {268, 1, 'N'}})}},
        {"R06", {84, com({{47, 6, 'N'}, {53, 6, 'N'}, {59, 6, 'N'}, {65, 4, 'N'}, {71, 8, 'D'}, {79, 6, 'H'}})}},
        {"R07", {106, com({{47, 6, 'N'}, {53, 6, 'N'}, {59, 6, 'N'}, {80, 13, 'N'}, {93, 1, 'F'}, {94, 13, 'N'}})}},
    };
    return l;
}

// Empty when every line fits the layout: widths, R01 first and alone, then R02..R07 in order,
// digits where the layout has numbers, real dates and times, the EAD line last.
inline std::string conferirLeiaute(const QByteArray& arquivo) {
    if (!arquivo.endsWith("\r\n"))
        return "sem CR LF no fim";
    QList<QByteArray> linhas = arquivo.left(arquivo.size() - 2).split('\n');
    int anterior = 0;
    for (qsizetype n = 0; n < linhas.size(); ++n) {
        QByteArray l = linhas[n];
        const std::string onde = "linha " + std::to_string(n + 1) + ": ";
        if (n + 1 < linhas.size()) {
            if (!l.endsWith('\r'))
                return onde + "sem CR antes do LF";
            l.chop(1);
        }
        if (l.startsWith("EAD")) {
            if (n + 1 != linhas.size() || l.size() != 259)
                return onde + "EAD fora do lugar ou com largura errada";
            continue;
        }
        const QByteArray tipo = l.left(3);
        const auto it = leiauteR().find(tipo);
        if (it == leiauteR().end())
            return onde + "registro desconhecido " + tipo.toStdString();
        const int ordem = tipo.mid(1).toInt();
        if ((n == 0) != (ordem == 1) || ordem < anterior)
            return onde + "registro " + tipo.toStdString() + " fora de ordem";
        anterior = ordem;
        if (l.size() != it->second.first)
            return onde + tipo.toStdString() + " com " + std::to_string(l.size()) + " posições";
        for (const CampoR& c : it->second.second) {
            const QByteArray v = l.mid(c.inicio - 1, c.largura);
            const std::string campo = onde + tipo.toStdString() + " " + std::to_string(c.inicio) + "-" +
                                      std::to_string(c.inicio + c.largura - 1) + " \"" + v.toStdString() + "\" ";
            if (c.tipo == 'F') {
                if (v != "S" && v != "N")
                    return campo + "não é S nem N";
                continue;
            }
            for (const char ch : v)
                if (ch < '0' || ch > '9')
                    return campo + "não é numérico";
            if (c.tipo == 'D' && v != "00000000" && !QDate::fromString(QString::fromLatin1(v), QStringLiteral("yyyyMMdd")).isValid())
                return campo + "não é data";
            if (c.tipo == 'H' && v != "000000" && !QTime::fromString(QString::fromLatin1(v), QStringLiteral("HHmmss")).isValid())
                return campo + "não é hora";
        }
    }
    return {};
}

} // namespace lumivo::teste::leiauteR
