// The NFC-e number taken from the device row's counter and the next one stored at once.
#include "base/NumeracaoNFCe.h"
#include "support/Fixtures.h"

#include <QSqlQuery>

using namespace lumivo;
using namespace lumivo::teste;

namespace {

// Checks how ProximoNumeroNFCe hands out a number: it reads nNFCe from the Tb_ECF row, puts the
// number in the shared NumeroNFCe and stores the following one in the row. The fixture writes that
// row and reads the counter back through the database, so both sides of the step are seen. A
// refusal must leave the shared number and the table as they were.
class NumeracaoNFCe : public ::testing::Test {
protected:
    AmbienteTeste t;

    // Takes a QVariant so that a typed null can be bound as well as a number.
    void dispositivo(const QVariant& contador) {
        QSqlQuery q(t.pasta.banco());
        ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO Tb_ECF (ID_ECF, Serie_IF, nNFCe) VALUES (1, 'NFCE01', :n)")));
        q.bindValue(QStringLiteral(":n"), contador);
        ASSERT_TRUE(q.exec());
    }
    QVariant contador() {
        QSqlQuery q(t.pasta.banco());
        // EXPECT and not ASSERT: the latter returns without a value and does not compile in a
        // function that returns one.
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT nNFCe FROM Tb_ECF")));
        return q.next() ? q.value(0) : QVariant();
    }
};

TEST_F(NumeracaoNFCe, NumeroDaNotaEContadorGuardado) {
    struct Caso {
        QVariant contador;
        double numero;
        qint64 guardado;
    };
    // 0, 1 and null all give note 1 and store 2. 999999999 is still issued and leaves 1000000000
    // behind, the counter that a later test sees refused.
    const Caso casos[] = {
        {qint64(0), 1, 2}, {qint64(1), 1, 2}, {qint64(57), 57, 58}, {QVariant(QMetaType(QMetaType::LongLong)), 1, 2},
        {qint64(999999999), 999999999, 1000000000},
    };
    for (const auto& c : casos) {
        // Keeps a single row, since contador() reads just the first one.
        QSqlQuery(t.pasta.banco()).exec(QStringLiteral("DELETE FROM Tb_ECF"));
        dispositivo(c.contador);
        // A value no case expects, so the number must come from the call.
        t.g.NumeroNFCe = -1;
        const ResultadoOperacao r = Funcoes_Genericas::ProximoNumeroNFCe(t.ctx);
        EXPECT_TRUE(r.ok()) << r.mensagem.toStdString();
        EXPECT_EQ(t.g.NumeroNFCe, c.numero) << "contador " << c.contador.toString().toStdString();
        EXPECT_EQ(contador().toLongLong(), c.guardado);
    }
}

TEST_F(NumeracaoNFCe, DuasNotasSeguidasTemNumerosConsecutivos) {
    dispositivo(qint64(57));
    ASSERT_TRUE(Funcoes_Genericas::ProximoNumeroNFCe(t.ctx).ok());
    EXPECT_EQ(t.g.NumeroNFCe, 57);
    ASSERT_TRUE(Funcoes_Genericas::ProximoNumeroNFCe(t.ctx).ok());
    EXPECT_EQ(t.g.NumeroNFCe, 58);
    // The counter stays one ahead of the last number issued: 57, then 58, leaving 59.
    EXPECT_EQ(contador().toLongLong(), 59);
}

TEST_F(NumeracaoNFCe, SemDispositivoRecusaENadaMuda) {
    t.g.NumeroNFCe = 12;
    const ResultadoOperacao r = Funcoes_Genericas::ProximoNumeroNFCe(t.ctx);
    EXPECT_EQ(r.mensagem, QStringLiteral("ECF não cadastrado: NFC-e sem numeração!"));
    EXPECT_EQ(t.g.NumeroNFCe, 12);
    QSqlQuery q(t.pasta.banco());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM Tb_ECF")));
    ASSERT_TRUE(q.next());
    // The refusal must not create the missing row either.
    EXPECT_EQ(q.value(0).toInt(), 0);
}

TEST_F(NumeracaoNFCe, ContadorAlemDoUltimoNumeroRecusa) {
    dispositivo(qint64(1000000000));
    t.g.NumeroNFCe = 12;
    const ResultadoOperacao r = Funcoes_Genericas::ProximoNumeroNFCe(t.ctx);
    EXPECT_EQ(r.mensagem, QStringLiteral("Numeração da NFC-e inválida (1000000000): NFC-e não emitida!"));
    EXPECT_EQ(t.g.NumeroNFCe, 12);
    // A refused call does not advance the counter, so the same message would come again.
    EXPECT_EQ(contador().toLongLong(), 1000000000);
}

} // namespace
