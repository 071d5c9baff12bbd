#pragma once
// The printer memory as one value (copied per command, saved whole) and the settings file.

#include "EcfVirtual.h"

#include <QMap>

namespace ecfvirtual {

struct Memoria {
    Identificacao id;
    Contadores contadores;
    TotaisDia dia;
    QList<Aliquota> aliquotas = QList<Aliquota>(16);
    QList<FormaPagamento> formas;
    Cupom cupom;
    QList<ReducaoZ> reducoes;
    qint64 grandeTotal = 0;
    qint64 grandeTotalInicioDia = 0;
    QDate dataMovimento;              // invalid = no day open
    QDateTime ultimoDocumento;
    int capacidadeReducoes = 2000;
    qint64 deslocamentoRelogio = 0;   // seconds added to the PC clock
    bool horarioVerao = false;
    Documento documentoAberto = Documento::Nenhum; // non-fiscal document open
    // Documents issued after the last receipt other than its linked receipts: it may be
    // cancelled or get linked receipts only while this is 0.
    int documentosAposCupom = 1000000;
};

std::optional<Memoria> lerMemoria(const QString& arquivo);
bool salvarMemoria(const QString& arquivo, const Memoria& m);

// Windows profile-file reading: sections and keys without regard to case.
class Ini {
public:
    static Ini ler(const QString& arquivo);
    QString valor(const QString& secao, const QString& chave) const;

private:
    QMap<QString, QString> m_valores; // "secao\nchave" in lower case
};

} // namespace ecfvirtual
