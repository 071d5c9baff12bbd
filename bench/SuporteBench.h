#pragma once
// What the benchmarks share: a message service that answers every box with its default button
// and counts them (a benchmark run that showed a box measured a failure), and a fresh if.db.

#include "base/Banco.h"
#include "CaminhosCompilacao.h"
#include "base/CofreSegredos.h"
#include "base/Contexto.h"
#include "base/Mensagens.h"
#include "base/Mod_ICMP.h"
#include "base/Relogio.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <vector>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <sys/resource.h>

namespace lumivo::bench {

class MensagensMudas : public Mensagens {
public:
    Resposta mostrar(const Caixa& c) override {
        ++caixas;
        return respostaPadrao(c);
    }
    std::optional<QString> entrada(const CaixaEntrada&) override { return std::nullopt; }
    int caixas = 0;
};

// The local file made from the schema scripts in the data folder; the run stops without it.
inline void criaArquivoLocal(const QString& pasta) {
    ErroBanco e;
    if (!Banco::criarArquivoLocal(pasta, QStringLiteral(LUMIVO_DB_DIR "/local"), &e))
        qFatal("if.db: %s", qPrintable(e.descricao));
}

// A terminal of one fresh if.db in a temporary folder, the context wired to it.
struct TerminalLocal {
    TerminalLocal() : amb(Ambiente::padrao(dir.path())) {
        criaArquivoLocal(dir.path());
        ctx.g = &g;
        ctx.amb = &amb;
        ctx.msg = &msg;
        ctx.relogio = &relogio;
        ctx.form2 = &form2;
        ctx.vendaItem = &vendaItem;
    }
    TerminalLocal(const TerminalLocal&) = delete;
    TerminalLocal& operator=(const TerminalLocal&) = delete;

    QTemporaryDir dir;
    EstadoGlobal g;
    Ambiente amb;
    MensagensMudas msg;
    Relogio relogio;
    CursoresForm2 form2;
    CursoresVendaItem vendaItem;
    Contexto ctx;
};

// The first product code of produtosNFCe; product i (from 1) is PrimeiroCodigo + i.
inline constexpr qint64 PrimeiroCodigo = 7890000000000LL;

// Product i's barcode (i from 1): an EAN-13 of the prefix 789 with its check digit, the products
// spread over the prefix's whole range as a shop's barcodes are, not one after the other (no two
// of the first 10^9 products share one).
inline constexpr qint64 EspalhaCodigo = 914744123; // prime to 10: i -> i * it mod 10^9 is one to one

inline qint64 codigoBarras(qint64 i) {
    const qint64 corpo = 789000000000LL + (i * EspalhaCodigo) % 1000000000LL;
    int soma = 0;
    qint64 resto = corpo;
    for (int k = 0; k < 12; ++k, resto /= 10)
        soma += static_cast<int>(resto % 10) * (k % 2 == 0 ? 3 : 1);
    return corpo * 10 + (10 - soma % 10) % 10;
}

// The same as an SQL expression of the integer `i` (SQLite and PostgreSQL alike).
inline QString codigoBarrasSql(const QString& i) {
    const QString corpo = QStringLiteral("(789000000000 + (CAST(") + i + QStringLiteral(" AS BIGINT) * ") +
                          QString::number(EspalhaCodigo) + QStringLiteral(") % 1000000000)");
    QString soma = QStringLiteral("0");
    qint64 potencia = 1;
    for (int k = 0; k < 12; ++k, potencia *= 10)
        soma += QStringLiteral(" + ") + corpo + QStringLiteral(" / ") + QString::number(potencia) +
                QStringLiteral(" % 10 * ") + QString::number(k % 2 == 0 ? 3 : 1);
    return QStringLiteral("(") + corpo + QStringLiteral(" * 10 + (10 - (") + soma +
           QStringLiteral(") % 10) % 10)");
}

// The NFC-e pseudo-device's row and `produtos` products at 1,37 a kilo, in one transaction: product
// i's code is PrimeiroCodigo + i, or its barcode (codigoBarras) when `barras`. Each carries the
// note's fiscal columns as the demonstration products do (a Simples Nacional shop: CSOSN 102).
inline void produtosNFCe(const QString& pasta, int produtos, bool barras = false) {
    QSqlDatabase db = Banco::conexao(FonteDados::local(pasta));
    Transacao t(db);
    QSqlQuery q(db);
    q.exec(QStringLiteral("INSERT INTO Tb_ECF (Serie_IF, nCOO) VALUES ('SERIE0000000000001', 0)"));
    q.prepare(QStringLiteral("INSERT INTO PRODUTOS (CODIGO, DESCRICAO, ABREVIACAO, PRECO, UN, ST, DEP, Cod_NCM, "
                             "CFOP_ECF, Origem, CST, CST_PIS, Aliquota_PIS, CST_Cofins, Aliquota_Cofins) "
                             "VALUES (:c, :d, :d, 1.37, 'KG', '01', 1, '07133319', '5102', '0', '102', '49', 0, '49', 0)"));
    for (int i = 1; i <= produtos; ++i) {
        q.bindValue(QStringLiteral(":c"), barras ? codigoBarras(i) : PrimeiroCodigo + i);
        q.bindValue(QStringLiteral(":d"), QStringLiteral("PRODUTO %1").arg(i));
        if (!q.exec())
            qFatal("produto não gravado");
    }
    if (!t.commit())
        qFatal("produtos não gravados");
}

// The cursors an NFC-e item sale writes through, on the local file of `pasta`, and the
// pseudo-device's identity with its one rate slot.
inline void vendaNFCe(Contexto& ctx, const QString& pasta) {
    for (Cursor* c : {&ctx.form2->Ado_Parametros, &ctx.form2->BD, &ctx.form2->BD_Geral, &ctx.form2->Ado_Totais,
                      &ctx.form2->Ado_NFCe, &ctx.vendaItem->Ado_Cupom, &ctx.vendaItem->Ado_Item})
        c->apontar(FonteDados::local(pasta));
    EstadoGlobal& g = *ctx.g;
    g.TecnologiaECF = QStringLiteral("NFC-e");
    g.CodigoRegimeTributario = 1;
    g.NumeroSerieECF = QStringLiteral("SERIE0000000000001");
    g.ValorAliquota[0] = QStringLiteral("18,00");
    g.TipoAliquota[0] = QStringLiteral("T");
}

// A new receipt: the sale tables emptied and the receipt marked as not open.
inline void novoCupomNFCe(EstadoGlobal& g, const QString& pasta) {
    QSqlQuery q(Banco::conexao(FonteDados::local(pasta)));
    for (const char* t : {"Tb_Cupom", "Tb_ItemXCupom", "Tb_60D", "Movimento"})
        q.exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    g.CupomAberto = false;
    g.CupomIniciado = 0;
    g.NumeroItem.clear();
}

// A server that always answers the ping.
class SondaResponde : public Mod_ICMP::Sonda {
public:
    bool iniciar() override { return true; }
    qint32 ping(const QString&, Mod_ICMP::RespostaEco& r) override { return r.status = Mod_ICMP::IP_SUCCESS; }
    void finalizar() override {}
};

// A benchmark's least running time, in seconds: the least there is when the suite runs each
// benchmark once (scripts/bench-uma-vez.py sets LUMIVO_BENCH_UMA_VEZ), where no time is judged.
inline double tempoMinimo(double segundos) {
    return qEnvironmentVariableIsSet("LUMIVO_BENCH_UMA_VEZ") ? 1e-9 : segundos;
}

// A benchmark's largest size: a tenth of it when the suite runs each benchmark once, where only
// that it runs is judged.
inline int tamanhoMaximo(int n) { return qEnvironmentVariableIsSet("LUMIVO_BENCH_UMA_VEZ") ? n / 10 : n; }

// The p-th percentile of the measures (0 when there are none).
inline double percentil(std::vector<double> v, int p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[std::min(v.size() - 1, v.size() * static_cast<size_t>(p) / 100)];
}

// main() of the benchmarks: Qt's core application (the database drivers need it), then the
// benchmarks the arguments choose.
inline int rodaBenchmarks(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// main() of the benchmarks that need the test server of scripts/test.sh: without it they say so
// and pass.
inline int rodaComServidorDeTeste(int argc, char** argv) {
    if (qEnvironmentVariable("LUMIVO_PG_PORT").isEmpty()) {
        std::fprintf(stderr, "LUMIVO_PG_PORT não definido: rode com o servidor de scripts/test.sh.\n");
        return 0;
    }
    return rodaBenchmarks(argc, argv);
}

// Peak resident memory of the process so far, in kB.
inline long picoKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// A fixture statement; the run stops when the database refuses it.
inline void executaSql(QSqlDatabase db, const QString& sql) {
    QSqlQuery q(db);
    if (!q.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

// A fresh EAD key pair of the signing stand-in's size: the modulus in `g`, the private exponent
// sealed in `cofre`, 256 hex digits each.
inline void chavesEAD(EstadoGlobal& g, CofreSegredos& cofre) {
    EVP_PKEY* k = EVP_RSA_gen(1024);
    if (!k)
        qFatal("chave RSA não gerada");
    auto hex = [k](const char* nome) {
        BIGNUM* b = nullptr;
        if (EVP_PKEY_get_bn_param(k, nome, &b) != 1)
            qFatal("chave sem %s", nome);
        char* h = BN_bn2hex(b);
        const QString t = QString::fromLatin1(h).rightJustified(256, u'0');
        OPENSSL_free(h);
        BN_clear_free(b);
        return t;
    };
    g.ChavePublicaEAD = hex(OSSL_PKEY_PARAM_RSA_N);
    if (!cofre.gravar(QStringLiteral("ChavePrivadaEAD"), hex(OSSL_PKEY_PARAM_RSA_D)))
        qFatal("cofre não gravado");
    EVP_PKEY_free(k);
}

} // namespace lumivo::bench
