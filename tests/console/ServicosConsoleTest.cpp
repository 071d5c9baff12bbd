// Services the console runs: the NFC-e turn state and the server copy of the device rows.

#include "ConsoleTeste.h"
#include "fiscalday/Atualiza_Tb_ECF_Servidor.h"
#include "nfce/VerificaTurno.h"

#include <QSqlQuery>

namespace lumivo::teste {
namespace {

using Servicos = ConsoleTeste;

TEST_F(Servicos, VerificaTurnoPelasLinhasDeTotais) {
    struct Caso {
        int dias; // turn opened this many days ago; -1: no turn
        int estado;
        const char* texto;
    };
    // The 1-day and 30-day cases expect the same state, so what matters is that the turn was
    // opened before today, not how long ago.
    for (const Caso& c : {Caso{-1, 0, "Caixa Fechado"}, Caso{0, 1, "Caixa Aberto"},
                          Caso{1, 2, "Realizar Fechamento de Turno"}, Caso{30, 2, "Realizar Fechamento de Turno"}}) {
        SCOPED_TRACE(c.dias);
        executarSql("DELETE FROM Tb_Finalizadoras");
        // With -1 no row is inserted, and the emptied table stands for a closed till.
        if (c.dias >= 0)
            abrirTurno(hoje().addDays(-c.dias));
        // 9 is none of the expected states, so a call that left the field alone would fail every
        // case.
        a.g.EstadoTurno = 9;
        Funcoes_Genericas::VerificaTurno(a.ctx);
        EXPECT_EQ(a.g.EstadoTurno, c.estado);
        EXPECT_EQ(a.status.texto(), c.texto);
    }
}

// Dropping the table makes the query fail. The state starts at 1, so ending at 0 shows that a
// failed read closes the turn instead of keeping the old value. The status text must say
// something, but its wording is left open.
TEST_F(Servicos, VerificaTurnoIlegivelNaoAbreOTurno) {
    executarSql("DROP TABLE Tb_Finalizadoras");
    a.g.EstadoTurno = 1;
    Funcoes_Genericas::VerificaTurno(a.ctx);
    EXPECT_EQ(a.g.EstadoTurno, 0);
    EXPECT_NE(a.status.texto(), "Caixa Aberto");
    EXPECT_FALSE(a.status.texto().isEmpty());
}

// Prepares a server database, the network state and two local device rows for the copy. One row
// fills every listed column; the other omits S_MFD, Versao, DataSB and more, to show how absent
// values arrive.
class CopiaTbECF : public Servicos {
protected:
    void SetUp() override {
        LUMIVO_EXIGE_SERVIDOR();
        // esquema is read here, so a derived fixture has to change it before SetUp runs.
        servidor = std::make_unique<BancoServidor>(esquema);
        ASSERT_TRUE(servidor->ok()) << servidor->erro().toStdString();
        a.g.IPServidor = QStringLiteral("127.0.0.1");
        a.g.StatusServidor = 0;
        a.g.ServidorBD = servidor->config();
        a.g.ModoRede = true;
        executarSql("INSERT INTO Tb_ECF (CodNacECF, Marca, PORTACOM, Modelo, Serie_IF, S_MFD, CX, LJ, Versao, DataSB, "
                    "HoraSB, MF_Adicional, Tp_ECF, Usuario) VALUES ('990001', 'NFC-e', 11, 'NFC-e', 'FA1', 'MFD1', "
                    "'0001', '0001', '010000', '01/01/2016', '16:00:00', '', 'NFC-e', '01')");
        executarSql("INSERT INTO Tb_ECF (CodNacECF, Marca, PORTACOM, Modelo, Serie_IF, CX, LJ, Tp_ECF, Usuario) "
                    "VALUES ('031202', 'BEMATECH', 1, 'MP-4200 TH FI II', 'BE0001', '0002', '0001', 'ECF-IF', '01')");
        // Menus start enabled, so a disabled "menu1" after a copy can be put down to that copy.
        console.HabilitaMenus(true);
    }

    // The server rows as "serial|code|brand|port|till|version", by serial.
    QStringList linhasServidor() {
        QStringList r;
        QSqlQuery q(servidor->banco());
        // Sorting by serial makes the result independent of insertion order. NULL columns become
        // empty text between the bars, and DataSB follows as the seventh field.
        EXPECT_TRUE(q.exec("SELECT Serie_IF, CodNacECF, Marca, PORTACOM, CX, Versao, DataSB FROM Tb_ECF ORDER BY "
                           "Serie_IF"));
        while (q.next())
            r << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                             q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                             q.value(6).toString()}
                     .join('|');
        return r;
    }

    bool esquema = true;
    std::unique_ptr<BancoServidor> servidor;
};

TEST_F(CopiaTbECF, CopiaTodasAsLinhasEAtualizaAsExistentes) {
    QSqlQuery q(servidor->banco());
    // Same serial as a local row but with stale values, so the copy must update it rather than add
    // a second one.
    ASSERT_TRUE(q.exec("INSERT INTO Tb_ECF (Serie_IF, CodNacECF, Marca, PORTACOM, CX) VALUES ('BE0001', 'velho', "
                       "'OUTRA', '9', '0099')"));
    // A row from another terminal, with no local counterpart; it must stay as it is.
    ASSERT_TRUE(q.exec("INSERT INTO Tb_ECF (Serie_IF, Marca) VALUES ('OUTRO-PDV', 'DARUMA')"));

    PAF::Atualiza_Tb_ECF_Servidor(a.ctx);
    // Local port 11 reaches the server as "USB", while port 1 stays "1". BE0001 has lost its old
    // code, brand, port and till, and its trailing bars are the version and date its local row
    // never had.
    const QStringList esperadas = {"BE0001|031202|BEMATECH|1|0002||", "FA1|990001|NFC-e|USB|0001|010000|01/01/2016",
                                   "OUTRO-PDV||DARUMA||||"};
    EXPECT_EQ(linhasServidor(), esperadas);
    EXPECT_TRUE(a.msg.caixas.isEmpty());

    // Another run changes nothing and adds nothing.
    PAF::Atualiza_Tb_ECF_Servidor(a.ctx);
    EXPECT_EQ(linhasServidor(), esperadas);
    EXPECT_TRUE(console.menus().habilitado("menu1"));
}

TEST_F(CopiaTbECF, ServidorForaAvisaENaoCopia) {
    // The test database itself is still up; just the address and status say otherwise. An empty
    // server table therefore shows that the copy was not attempted, and the menus stay enabled.
    a.g.IPServidor = QString();
    a.g.StatusServidor = -1;
    PAF::Atualiza_Tb_ECF_Servidor(a.ctx);
    EXPECT_EQ(a.msg.caixas, (QList<Caixa>{Caixa{"Atenção", "Erro! Falha na Conexão com o Servidor!", Icone::Critico,
                                                Botoes::Ok, 1}}));
    EXPECT_TRUE(linhasServidor().isEmpty());
    EXPECT_TRUE(console.menus().habilitado("menu1"));
}

class CopiaTbECFSemTabela : public CopiaTbECF {
protected:
    // The constructor runs before SetUp, which is early enough for the server database to be
    // created without its schema.
    CopiaTbECFSemTabela() { esquema = false; }
};

TEST_F(CopiaTbECFSemTabela, FalhaDoBancoBloqueiaOConsole) {
    PAF::Atualiza_Tb_ECF_Servidor(a.ctx);
    // A database error during the copy blocks "menu1" but leaves "mnParam" usable, and shows no
    // message box. An unreachable server does the opposite: a message, with the menu left on.
    EXPECT_FALSE(console.menus().habilitado("menu1"));
    EXPECT_TRUE(console.menus().habilitado("mnParam"));
    EXPECT_TRUE(a.msg.caixas.isEmpty());
}

} // namespace
} // namespace lumivo::teste
