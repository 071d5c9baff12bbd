// The console's activation and printer initialisation over the printer-library stand-ins (each
// scenario with a printer memory of its own), NFC-e on the local file, and Yanco/NCR through the
// console's device table.

#include "base/Mod_ICMP.h"
#include "console/Ativacao.h"
#include "console/ConsoleTeste.h"
#include "device/BibliotecaECF.h"
#include "device/DriverECF.h"
#include "fiscalday/Cadastra_ECF.h"
#include "support/Caminhos.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>

namespace {

using namespace lumivo;
using namespace lumivo::teste;

const char* const kFone = "(11) 4000-1234";

// One terminal: its data folder, console, printer libraries and the activation.
class Terminal {
public:
    // The console, window double and activation all work on the state and context of member a,
    // which is built before them. Checks here are non-fatal because a constructor cannot use the
    // fatal assertions, which return from the function.
    explicit Terminal(const QString& tecnologia, const QString& ini = {}) : janelas(a.g) {
        EXPECT_TRUE(tmp.isValid());
        a.g.TituloSistema = QStringLiteral("Lumivo PDV");
        a.g.DesenvolvedorFone = QString::fromLatin1(kFone);
        a.g.DesenvolvedorResponsavel = QStringLiteral("Suporte Lumivo");
        a.g.TecnologiaECF = tecnologia;
        a.g.PortaECF = 1;
        a.g.ECFCadastrado = 1;
        // The accounting rule counts as already checked by default; tests that want it to run set
        // this back to 0.
        a.g.ContabilidadeVerificada = 1;
        a.amb.executavel = QCoreApplication::applicationFilePath();
        // All these cursors read the one local database file, the same one that sql() writes, so
        // rows a test inserts are seen by the activation.
        for (Cursor* c : {&a.form2.Ado_Parametros, &a.form2.Ado_Totais, &a.form2.BD, &a.form2.BD_Geral,
                          &a.form2.BD_Geral1, &a.form2.Ado_NFCe})
            c->apontar(a.pasta.local());
        // A row in this table is how the tests leave an unfinished NFC-e receipt behind; an empty
        // table means there is nothing to recover.
        sql(QStringLiteral("CREATE TABLE IF NOT EXISTS Tb_Cupom (ID_Cupom INTEGER PRIMARY KEY)"));
        console.definirJanelas(&janelas);
        for (const char* nome : {"libBemaFI32.so", "libDaruma32.so"})
            EXPECT_TRUE(QFile::copy(QDir(::lumivo::teste::pastaPlataforma()).filePath(QLatin1String(nome)),
                                    tmp.filePath(QLatin1String(nome))));
        for (const char* nome : {"BemaFI32-ecf.ini", "Daruma32-ecf.ini"}) {
            QFile f(tmp.filePath(QLatin1String(nome)));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // A scenario may bring its own printer clock.
            if (!ini.contains(QLatin1String("[Relogio]")))
                f.write("[Relogio]\nFixo=2026-12-16T10:00:00\n");
            // The scenario's text is appended last. A bare setting such as ReducoesMemoria=0
            // therefore falls into the identification section, while text that begins with
            // [Falhas] opens a section of its own.
            f.write(QByteArray("[Identificacao]\nNumeroSerie=SERIE0000000000001\n"
                               "NumeroSerieMF=MF0000000000000007\nMarca=MARCA\nModelo=MP-4000 TH FI\n"
                               "Firmware=010300\nMFAdicional=A\nLoja=2\nCaixa=5\n") +
                    ini.toUtf8());
        }
        bema = std::make_unique<BibliotecaBematech>(tmp.path(), tmp.filePath(QStringLiteral("C")));
        dar = std::make_unique<BibliotecaDaruma>(tmp.path(), tmp.filePath(QStringLiteral("C")));
        driver.bematech = bema.get();
        driver.daruma = dar.get();
        a.ctx.driverECF = &driver;

        // What the device was asked while opening, and the steps of other subsystems.
        auto contar = [this](std::function<bool(Contexto&)>& f, const char* nome) {
            // The wrapper holds a copy of the real step, taken before f is replaced. Capturing f
            // by reference would make the wrapper call itself without end.
            f = [this, nome, real = f](Contexto& ctx) {
                chamadas << QString::fromLatin1(nome);
                return real(ctx);
            };
        };
        // These two openings still reach the printer libraries and are only recorded on the way;
        // the steps assigned below are replaced outright and do none of their real work.
        contar(at.op.LeParametrosBematech, "LeParametrosBematech");
        contar(at.op.LeParametrosDaruma, "LeParametrosDaruma");
        at.op.Inicio_Dia = [this](Contexto&) { chamadas << QStringLiteral("Inicio_Dia"); };
        at.op.Atualiza_Servidor_Reducao_Z = [this](Contexto&) { chamadas << QStringLiteral("Atualiza_Servidor_Reducao_Z"); };
        at.op.Atualiza_Tb_ECF_Servidor = [this](Contexto&) { chamadas << QStringLiteral("Atualiza_Tb_ECF_Servidor"); };
        // Marks the device as registered without asking for a code, so no input box gets in the
        // way of the message checks.
        at.op.Cadastra_ECF = [this](Contexto& ctx) {
            chamadas << QStringLiteral("Cadastra_ECF");
            ctx.g->ECFCadastrado = 1;
        };
        // Any non-zero status counts as a server that does not answer. Tests that need the server
        // put in a step that sets 0.
        at.op.VerificaServidor = [](Contexto& ctx) { ctx.g->StatusServidor = 11010; };
        at.tela.txtSubTotal = [this](const QString& t) { txtSubTotal = t; };
        at.tela.txtLoja = [this](const QString& t) { txtLoja = t; };
    }

    // The date is bound only when a valid one is given, so statements without :dia can use the
    // same helper. A fatal check leaves this helper alone; the calling test carries on.
    void sql(const QString& s, const QDate& dia = {}) {
        QSqlQuery q(a.pasta.banco());
        ASSERT_TRUE(q.prepare(s)) << s.toStdString();
        if (dia.isValid())
            q.bindValue(QStringLiteral(":dia"), dia);
        ASSERT_TRUE(q.exec()) << s.toStdString() << ": " << q.lastError().text().toStdString();
    }
    // Leaves a Z reduction for the given day, which makes that day closed. Bematech looks up the
    // printer's own date, fixed by the settings file at 2026-12-16 unless a scenario brings
    // another clock, so the row is found only if it falls on that day.
    void diaFechado(const QDate& dia) { sql(QStringLiteral("INSERT INTO Tb_Z (Z, Data_Z, Data_Mov) VALUES ('7', :dia, :dia)"), dia); }
    // The NFC-e pseudo-device row.
    void dispositivoNFCe() {
        sql(QStringLiteral("INSERT INTO Tb_ECF (CodNacECF, Marca, Modelo, Serie_IF, CX, LJ, Tp_ECF, PORTACOM) "
                           "VALUES ('990001', 'NFC-e', 'NFC-e', 'FA12345678000190001', '001', '001', 'NFC-e', 1)"));
    }
    // Yanco and NCR: their open routine and status reader answer as the scenario's printer.
    void serial(const QString& estadoCupom) {
        // The recorded name starts with LeParametros so that aberturas() counts this opening like
        // those of the real libraries. The status reader's name does not, and is left out of the
        // count.
        auto abrir = [this](Contexto& ctx) {
            chamadas << QStringLiteral("LeParametrosSerial");
            ctx.g->NumeroLoja = QStringLiteral("002");
            ctx.g->NumeroCaixa = QStringLiteral("005");
            return true;
        };
        at.op.LeParametrosYanco = abrir;
        at.op.LeParametrosNCR = abrir;
        // The receipt state is captured by value because the lambda stays in the console's table
        // long after this function has returned.
        auto status = [this, estadoCupom](Contexto& ctx) {
            chamadas << QStringLiteral("LeStatusSerial");
            ctx.g->StatusMemoriaFiscal = QStringLiteral("1");
            ctx.g->StatusCupomECF = estadoCupom;
            ctx.g->NumeroSerieECF = QStringLiteral("YN0000000001");
            return true;
        };
        console.ecf.LeStatusYanco = status;
        console.ecf.LeStatusNCR = status;
        at.op.ModeloImpressora = [](Contexto&) { return true; };
        at.op.NumeroSubstituicoesProprietario = [](Contexto&) { return true; };
        at.op.ReducaoZPendente = [](Contexto&) { return false; };
    }
    QString status() const { return a.status.texto(); }
    // Compares with whole history entries, not parts of them, so the text has to be exactly what
    // was shown at one moment.
    bool passouPor(const QString& texto) const { return a.status.historico.contains(texto); }
    // Counts device openings by their common name prefix, whichever technology was used. Comparing
    // the count before and after an activation shows whether the device was read again.
    int aberturas() const {
        int n = 0;
        for (const QString& c : chamadas)
            n += c.startsWith(QLatin1String("LeParametros")) ? 1 : 0;
        return n;
    }

    QTemporaryDir tmp;
    // The order of the members matters: the console and the window double are built from a, and
    // the activation from a and the console, so a has to come first and is destroyed after them.
    AmbienteTeste a;
    Console console{a.ctx};
    JanelasRoteiro janelas;
    DriverECF driver;
    std::unique_ptr<BibliotecaBematech> bema;
    std::unique_ptr<BibliotecaDaruma> dar;
    Ativacao at{a.ctx, console};
    QStringList chamadas;
    QString txtSubTotal, txtLoja;
};

// Liberado has the sales flag and button on. Bloqueado has both off and the main menu closed.
// DiaRecusado keeps the menu open but refuses sales because the day's Z was issued.
// ErroDispositivo keeps the flag from an earlier initialisation, with the button off.
enum class Fim { Liberado, Bloqueado, DiaRecusado, ErroDispositivo };

const char* nomeFim(Fim f) {
    switch (f) {
    case Fim::Liberado: return "liberado";
    case Fim::Bloqueado: return "bloqueado";
    case Fim::DiaRecusado: return "dia recusado";
    case Fim::ErroDispositivo: return "erro do dispositivo";
    }
    return "";
}

// One row of the activation table: what the printer and database look like beforehand, and the
// state expected afterwards. The expected texts are read as UTF-8 because they carry accents.
struct Cenario {
    const char* tecnologia;
    const char* ini;   // printer settings and faults of the stand-ins
    const char* cupom; // Yanco/NCR: receipt state; NFC-e: "2" leaves a receipt row
    bool diaFechado;
    int vendaAnterior; // VendaLiberada left by an earlier initialisation
    Fim fim;
    const char* statusFinal;   // the status box at the end (nullptr: not checked)
    const char* passouPor;     // a text the status box showed on the way (nullptr: none)
    // Compared with ReducoesRestantes only when sales are released. For a blocked Bematech, 0 also
    // selects the check of the exhausted-memory text.
    int reducoes;
};

const QString kEsgotada = QStringLiteral("ECF com Memória Fiscal Esgotada!\r\nSuporte Técnico: ") + QLatin1String(kFone);

TEST(Ativacao, FirstActivationEndsInTheStateOfItsScenario) {
    const QString esgotada = kEsgotada;
    // Neighbouring rows differ in one condition. With no reductions left, Bematech is blocked, but
    // a closed day on top of that ends as a refused day. When the count itself cannot be read,
    // sales are released with 10. A printer that is off ends differently depending on the earlier
    // sales flag.
    const Cenario cenarios[] = {
        {"BEMATECH", "", "", false, 0, Fim::Liberado, "", "OK", 2000},
        {"BEMATECH", "ReducoesMemoria=0\n", "", false, 0, Fim::Bloqueado, nullptr, nullptr, 0},
        {"BEMATECH", "ReducoesMemoria=0\n", "", true, 0, Fim::DiaRecusado, "ECF INOPERANTE 'RZ já Emitida'", nullptr, 0},
        {"BEMATECH", "[Falhas]\nBematech_FI_ReducoesRestantesMFD=0\n", "", false, 0, Fim::Liberado, "", "OK", 10},
        {"BEMATECH", "", "", true, 0, Fim::DiaRecusado, "ECF INOPERANTE 'RZ já Emitida'", nullptr, 2000},
        {"BEMATECH", "[Falhas]\nCupomAberto=1\n", "", false, 0, Fim::Liberado, "", "OK", 2000},
        {"BEMATECH", "[Falhas]\nDesligada=1\n", "", false, 0, Fim::Bloqueado, "ECF BLOQUEADO", nullptr, 0},
        {"BEMATECH", "[Falhas]\nDesligada=1\n", "", false, 1, Fim::ErroDispositivo,
         "ERRO - Verificar se ECF está ligado corretamente ou ECF não Autorizado!", nullptr, 0},
        // The Daruma library reports no reductions left: its fiscal memory is not taken as exhausted.
        {"DARUMA", "ReducoesMemoria=0\n", "", false, 0, Fim::Liberado, "", "OK", 10},
        {"DARUMA", "", "", true, 0, Fim::DiaRecusado, "ECF INOPERANTE 'RZ já Emitida'", nullptr, 10},
        {"NFC-e", "", "", false, 0, Fim::Liberado, "Caixa Fechado", "OK", 10},
        {"NFC-e", "", "2", true, 0, Fim::Liberado, "Caixa Fechado", "OK", 10},
        {"YANCO", "", "1", false, 0, Fim::Liberado, "", "OK", 10},
        {"YANCO", "", "1", true, 0, Fim::DiaRecusado, "ECF INOPERANTE 'RZ já Emitida'", nullptr, 10},
        {"NCR", "", "2", true, 0, Fim::DiaRecusado, "ECF INOPERANTE 'RZ já Emitida'", nullptr, 10},
        {"EPSON", "", "", false, 0, Fim::Bloqueado, "ECF BLOQUEADO", nullptr, 0},
    };
    for (const Cenario& c : cenarios) {
        const QString tec = QString::fromLatin1(c.tecnologia);
        // Every scenario runs through the same assertions, so this trace is what tells which row a
        // failure belongs to.
        SCOPED_TRACE(tec.toStdString() + " | " + c.ini + " | cupom " + c.cupom + (c.diaFechado ? " | dia fechado" : "") +
                     " -> " + nomeFim(c.fim));
        // A new terminal for each row keeps the database, printer memory and recorded calls of one
        // scenario out of the next.
        Terminal t(tec, QString::fromLatin1(c.ini));
        t.a.g.VendaLiberada = c.vendaAnterior;
        if (tec == QLatin1String("NFC-e"))
            t.dispositivoNFCe();
        // Must come before the activation: Yanco and NCR have no library here, so their opening
        // and receipt state come from these replaced steps.
        if (tec == QLatin1String("YANCO") || tec == QLatin1String("NCR"))
            t.serial(QString::fromLatin1(c.cupom));
        // For NFC-e the open receipt is a database row. For NCR the same "2" has already been
        // handed over by serial() as the printer's answer.
        if (QByteArray(c.cupom) == "2" && tec == QLatin1String("NFC-e"))
            t.sql(QStringLiteral("INSERT INTO Tb_Cupom DEFAULT VALUES"));
        // Yanco and NCR have no device date: the computer's date is the day looked up.
        if (c.diaFechado)
            t.diaFechado(t.a.relogio.hoje());

        t.at.Form_Activate();

        const MenusConsole& m = t.console.menus();
        const EstadoGlobal& g = t.a.g;
        // Set at every end, blocked and refused ones included; it says that the initialisation
        // ran, not that sales are allowed.
        EXPECT_EQ(g.ECFInicializado, 1);
        if (c.statusFinal) {
            EXPECT_EQ(t.status(), QString::fromUtf8(c.statusFinal));
        }
        if (c.passouPor) {
            EXPECT_TRUE(t.passouPor(QString::fromUtf8(c.passouPor))) << t.a.status.historico.join(" | ").toStdString();
        }
        switch (c.fim) {
        case Fim::Liberado:
            EXPECT_EQ(g.VendaLiberada, 1);
            EXPECT_TRUE(m.habilitado(QStringLiteral("menu1")));
            EXPECT_TRUE(m.habilitado(QStringLiteral("Cmd_Vendas")));
            // Bematech reports its own count, 2000 here. The other technologies, and a Bematech
            // whose count cannot be read, are expected to show 10.
            EXPECT_EQ(g.ReducoesRestantes, c.reducoes);
            EXPECT_TRUE(t.at.wInicializada());
            // Opening the day belongs to the printers; an NFC-e terminal is released without that
            // step.
            EXPECT_EQ(t.chamadas.contains(QStringLiteral("Inicio_Dia")), tec != QLatin1String("NFC-e"));
            EXPECT_EQ(t.txtLoja, g.NumeroLoja);
            break;
        case Fim::Bloqueado:
            EXPECT_EQ(g.VendaLiberada, 0);
            EXPECT_FALSE(m.habilitado(QStringLiteral("menu1")));
            EXPECT_FALSE(m.habilitado(QStringLiteral("Cmd_Vendas")));
            // The parameters stay reachable in a locked terminal, since a wrong port or technology
            // could not be corrected otherwise.
            EXPECT_TRUE(m.habilitado(QStringLiteral("mnParam")));
            EXPECT_FALSE(t.chamadas.contains(QStringLiteral("Inicio_Dia")));
            // A printer that is off also expects 0 reductions but shows the general lock text, so
            // it is kept out of the exhausted-memory check.
            if (c.reducoes == 0 && tec == QLatin1String("BEMATECH") && !QByteArray(c.ini).contains("Desligada")) {
                EXPECT_EQ(t.status(), esgotada);
            }
            break;
        case Fim::DiaRecusado:
            EXPECT_EQ(g.VendaLiberada, 0);
            EXPECT_EQ(g.ReducaoZEmitida, 1);
            EXPECT_TRUE(m.habilitado(QStringLiteral("menu1")));
            EXPECT_FALSE(m.habilitado(QStringLiteral("Cmd_Vendas")));
            EXPECT_FALSE(t.chamadas.contains(QStringLiteral("Inicio_Dia")));
            break;
        case Fim::ErroDispositivo:
            // The flag was set to 1 before the activation and the device error leaves it alone, so
            // the flag by itself does not say that the sale button is usable.
            EXPECT_EQ(g.VendaLiberada, 1);
            EXPECT_FALSE(m.habilitado(QStringLiteral("Cmd_Vendas")));
            EXPECT_TRUE(t.console.painel().txtStatusImpressora.isEmpty());
            break;
        }
        if (c.fim == Fim::Bloqueado && c.statusFinal && QByteArray(c.statusFinal) == "ECF BLOQUEADO") {
            EXPECT_TRUE(t.a.msg.textos().contains(QStringLiteral("Problemas encontrado com a Impressora.")));
        }

        // A second activation reads nothing from the device.
        const int aberturas = t.aberturas();
        // Repeating the activation must leave the count of openings unchanged in every scenario,
        // including those that ended blocked or with a device error.
        t.at.Form_Activate();
        EXPECT_EQ(t.aberturas(), aberturas);
    }
}

// A closed day stops a printer, but for NFC-e it only triggers the upload of the reduction again:
// ReducaoZEmitida ends at 0 and sales are released. The model name comes from the pseudo-device
// row.
TEST(Ativacao, NfceClosedDayIsUploadedAgainAndSalesGoOn) {
    Terminal t(QStringLiteral("NFC-e"));
    t.dispositivoNFCe();
    t.diaFechado(t.a.relogio.hoje());
    t.at.Form_Activate();
    EXPECT_TRUE(t.chamadas.contains(QStringLiteral("Atualiza_Servidor_Reducao_Z")));
    EXPECT_EQ(t.a.g.ReducaoZEmitida, 0);
    EXPECT_EQ(t.a.g.VendaLiberada, 1);
    EXPECT_EQ(t.a.g.ModeloECF, "NFC-e");
}

// An interrupted receipt: the subtotal the driver gives (in reais) goes to the sale screen as it
// is; a recovery that fails cancels the receipt and resets the screen.
TEST(Ativacao, InterruptedReceiptIsRecoveredOrCancelled) {
    for (const bool recupera : {true, false}) {
        Terminal t(QStringLiteral("NFC-e"));
        t.dispositivoNFCe();
        // This row makes the initialisation find an unfinished receipt; without it neither the
        // recovery nor the cancellation would be reached.
        t.sql(QStringLiteral("INSERT INTO Tb_Cupom DEFAULT VALUES"));
        QStringList cancelado;
        // The step yields the amount twice: 12.34 in the state and 1234 cents as text. The screen
        // must show 12,34; dividing the state's value by 100 once more would turn it into 0,12.
        t.at.op.SubTotal = [](Contexto& c) {
            c.g->SubTotalECF = 12.34;
            return QStringLiteral("00000000001234");
        };
        t.at.op.RecuperaNFCe = [recupera](Contexto&) { return recupera; };
        t.at.op.CancelaCupomAtual = [&cancelado](Contexto&) {
            cancelado << QStringLiteral("CancelaCupomAtual");
            return QStringLiteral("OK");
        };
        // Both passes expect true: a receipt that cannot be recovered is cancelled, and the
        // initialisation still succeeds.
        EXPECT_TRUE(t.at.InicializaImpressora());
        EXPECT_EQ(t.a.g.SubTotalCupom, Dinheiro::centavos(1234));
        EXPECT_EQ(t.txtSubTotal, "12,34");
        ASSERT_FALSE(t.a.msg.caixas.isEmpty());
        const Caixa& caixa = t.a.msg.caixas.last();
        if (recupera) {
            EXPECT_EQ(caixa, (Caixa{QStringLiteral("Lumivo PDV"), QStringLiteral("NFC-e Recuperada!"), Icone::Informacao,
                                    Botoes::Ok, 1}));
            EXPECT_TRUE(cancelado.isEmpty());
        } else {
            EXPECT_EQ(caixa, (Caixa{QStringLiteral("Suporte Lumivo"),
                                    QStringLiteral("Erro ao Recuperar NFC-e!\r\nA mesma será Excluída!"), Icone::Critico,
                                    Botoes::Ok, 1}));
            // Comparing the whole list also proves that the cancellation ran exactly once.
            EXPECT_EQ(cancelado, QStringList{QStringLiteral("CancelaCupomAtual")});
            EXPECT_TRUE(t.janelas.chamadas.contains(QStringLiteral("IniciaCupomTela")));
        }
    }
}

TEST(Ativacao, ReceiptStateDecidesRecoveryPerTechnology) {
    struct Caso {
        const char* tecnologia;
        const char* estado;
        bool recupera;
    };
    // The same code means different things: "1" is an open receipt for Daruma but not for Yanco,
    // where "2" is. An empty state, as in the NCR row, leads to no recovery.
    const Caso casos[] = {{"YANCO", "1", false}, {"YANCO", "2", true}, {"NCR", "", false},
                          {"DARUMA", "0", false}, {"DARUMA", "1", true}};
    for (const Caso& c : casos) {
        Terminal t(QString::fromLatin1(c.tecnologia));
        t.serial(QString::fromLatin1(c.estado));
        // Daruma normally goes through its library. Here its opening is replaced and it borrows
        // the status reader that serial() has just installed for Yanco, so this has to follow that
        // call.
        if (QByteArray(c.tecnologia) == "DARUMA") {
            t.at.op.LeParametrosDaruma = [](Contexto&) { return true; };
            t.console.ecf.LeStatusDaruma = t.console.ecf.LeStatusYanco;
        }
        bool chamou = false;
        // The assignment notes the call and also serves as the return value, so the recovery
        // reports success.
        t.at.op.RecuperaNFCe = [&chamou](Contexto&) { return chamou = true; };
        // An error text instead of an amount must leave the receipt subtotal at zero.
        t.at.op.SubTotal = [](Contexto&) { return QStringLiteral("ERRO"); };
        EXPECT_TRUE(t.at.InicializaImpressora());
        EXPECT_EQ(chamou, c.recupera) << c.tecnologia << " estado '" << c.estado << "'";
        if (c.recupera) {
            EXPECT_TRUE(t.a.g.SubTotalCupom.zero());
        }
    }
}

TEST(Ativacao, InvalidPortLocksButLeavesTheParametersReachable) {
    Terminal t(QStringLiteral("BEMATECH"));
    // Port 0 is refused before any device is opened, as the count of openings at the end shows.
    // The flag is set to 1 beforehand to prove that the lock takes away a release given earlier.
    t.a.g.PortaECF = 0;
    t.a.g.VendaLiberada = 1;
    t.at.Form_Activate();
    EXPECT_EQ(t.a.msg.textos(), QStringList{QStringLiteral("Porta inválida!")});
    // The program has to keep running, or the operator could not get to the parameters to correct
    // the port.
    EXPECT_FALSE(t.janelas.chamadas.contains(QStringLiteral("EncerraPrograma")));
    EXPECT_EQ(t.status(), "ECF BLOQUEADO");
    EXPECT_EQ(t.a.g.VendaLiberada, 0);
    EXPECT_TRUE(t.console.menus().habilitado(QStringLiteral("mnParam")));
    EXPECT_TRUE(t.console.menus().habilitado(QStringLiteral("Cmd_Paramentros")));
    EXPECT_EQ(t.aberturas(), 0);
}

TEST(Ativacao, CertificateInvalidActivationDoesNothing) {
    Terminal t(QStringLiteral("BEMATECH"));
    t.a.g.CertificadoInvalido = 1;
    t.at.Form_Activate();
    // The activation returns before marking anything as initialised, so a later one can still do
    // the full work once the flag is cleared.
    EXPECT_EQ(t.a.g.ECFInicializado, 0);
    EXPECT_TRUE(t.chamadas.isEmpty());
}

TEST(Ativacao, OffLineAppendsEachActivationAndAccountingWaitsForTheServer) {
    Terminal t(QStringLiteral("NFC-e"));
    t.dispositivoNFCe();
    // Network mode is on while the server does not answer, and the accounting check is still owed.
    t.a.g.ModoRede = true;
    t.a.g.StatusServidor = 11010;
    t.a.g.ContabilidadeVerificada = 0;
    int regras = 0;
    t.at.op.VerificaEnvioContabilidade = [&regras](Contexto&) {
        ++regras;
        return false;
    };
    t.at.Form_Activate();
    t.at.Form_Activate();
    // Both notices stand in one status text, because each activation appends to it instead of
    // replacing it.
    EXPECT_EQ(t.status().count(QStringLiteral("PDV OFF-Line")), 2);
    // Without a server the rule is not run and stays marked as unchecked, so the check is
    // postponed and not lost.
    EXPECT_EQ(regras, 0);
    EXPECT_EQ(t.a.g.ContabilidadeVerificada, 0);

    t.at.op.VerificaServidor = [](Contexto& ctx) { ctx.g->StatusServidor = 0; };
    t.at.Form_Activate();
    t.at.Form_Activate();
    // The first activation with the server back runs the rule and marks it as checked, even though
    // it answered false; the second finds the mark and skips it. Two activations therefore give
    // one call.
    EXPECT_EQ(regras, 1);
    EXPECT_EQ(t.a.g.ContabilidadeVerificada, 1);
    EXPECT_TRUE(t.a.msg.textos().contains(QStringLiteral("Favor enviar Arquivos de Movimento à Contabilidade!")));
    EXPECT_TRUE(t.status().endsWith(QStringLiteral("\r\nEnviar Arquivos XML à Contabilidade")));
    // Late accounting files close the main menu, although the device itself was initialised
    // without trouble.
    EXPECT_FALSE(t.console.menus().habilitado(QStringLiteral("menu1")));
    EXPECT_TRUE(t.chamadas.contains(QStringLiteral("Atualiza_Tb_ECF_Servidor")));
}

TEST(Ativacao, ParametersRightFollowsAccessControl) {
    Terminal t(QStringLiteral("NFC-e"));
    t.dispositivoNFCe();
    t.a.g.ControleAcesso = 1;
    // The permission "0" counts only while access control is on. It is left unchanged further
    // down, where switching the control off is enough to open the parameters at the next
    // activation.
    t.a.g.PermissaoParametros = QStringLiteral("0");
    t.at.Form_Activate();
    EXPECT_FALSE(t.console.menus().habilitado(QStringLiteral("mnParam")));
    EXPECT_FALSE(t.console.menus().habilitado(QStringLiteral("Cmd_Paramentros")));
    t.a.g.ControleAcesso = 0;
    t.at.Form_Activate();
    EXPECT_TRUE(t.console.menus().habilitado(QStringLiteral("mnParam")));
    EXPECT_FALSE(t.console.menus().visivel(QStringLiteral("mnuConsutasCupom")));
}

// The TecBan response left behind: the operator may stop trying; the transaction then stays
// pending (file kept) and comes back at the next initialisation.
TEST(Ativacao, TecBanLeftoverCanBeLeftPendingForLater) {
    Terminal t(QStringLiteral("NFC-e"));
    t.dispositivoNFCe();
    t.a.g.UsaTefTecBan = QStringLiteral("1");
    t.a.g.PastaRespTefTecBan = QStringLiteral("C:\\TEF_DIAL\\resp\\");
    // The Windows path is turned into one the test can create. The file stays empty because its
    // mere presence marks a transaction as pending.
    const QString arquivo = t.a.amb.caminhoWindows(QStringLiteral("C:\\TEF_DIAL\\resp\\intpos.001"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(arquivo).path()));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    int ativacoes = 0;
    t.at.op.Ativa_Gerenciador_TecBan = [&ativacoes](Contexto& ctx) {
        // Calls 1 and 2 answer "0" and call 3 onwards answers "1". The operator gives up after the
        // second try, so the manager never becomes active in this first round.
        ctx.g->GerenciadorTEFAtivo = ++ativacoes >= 3 ? QStringLiteral("1") : QStringLiteral("0");
    };
    // Answers are used in the order they are queued, one for each box, so their order has to
    // follow the notice, the first failed try and the second one.
    t.a.msg.responder(Resposta::Ok);       // pending transaction notice
    t.a.msg.responder(Resposta::Ok);       // try again
    t.a.msg.responder(Resposta::Cancelar); // leave it for later
    t.at.btAtualizaStatus_Click();
    EXPECT_EQ(ativacoes, 2);
    EXPECT_EQ(t.a.g.PendenteTEF.toInt(), 1);
    EXPECT_TRUE(QFile::exists(arquivo));
    ASSERT_EQ(t.a.msg.caixas.size(), 3);
    EXPECT_EQ(t.a.msg.caixas[1].titulo, "OPERADOR: ATENÇÃO");
    EXPECT_EQ(t.a.msg.caixas[1].icone, Icone::Critico);

    // Next time the manager answers on the first try, and shows it runs for the undo.
    ASSERT_TRUE(QDir().mkpath(t.a.amb.caminhoWindows(QStringLiteral("C:\\TEF_DISC\\Req"))));
    QFile ativo(t.a.amb.caminhoWindows(QStringLiteral("C:\\TEF_DIAL\\resp\\ATIVO.001")));
    ASSERT_TRUE(ativo.open(QIODevice::WriteOnly));
    ativo.close();
    // Starting from 2 makes the very next call the third, so the manager answers at once and no
    // retry box is needed.
    ativacoes = 2;
    t.at.btAtualizaStatus_Click();
    EXPECT_EQ(t.a.g.PendenteTEF.toInt(), 0);
}

TEST(Ativacao, AccountingRuleComparesYearAndMonth) {
    using Funcoes_Genericas::ContabilidadeEmDia;
    // Months are counted across years: December to January is one month and in time, while May to
    // May of the next year is twelve and late. Two months apart is accepted up to day 4, so files
    // sent in March pass on 4 May and fail on 5 May.
    struct Caso {
        QDate envio, hoje;
        bool emDia;
    };
    const Caso casos[] = {
        {{2026, 3, 20}, {2026, 5, 4}, true},   {{2026, 3, 20}, {2026, 5, 5}, false},
        {{2026, 4, 1}, {2026, 5, 31}, true},   {{2025, 12, 10}, {2026, 1, 20}, true},
        {{2025, 12, 10}, {2026, 3, 10}, false}, {{2025, 5, 10}, {2026, 5, 10}, false},
        {{2026, 2, 28}, {2026, 2, 28}, true},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ContabilidadeEmDia(c.envio, c.hoje), c.emDia)
            << c.envio.toString(Qt::ISODate).toStdString() << " / " << c.hoje.toString(Qt::ISODate).toStdString();
}

TEST(Ativacao, AccountingRuleOnTheServerCompanyRow) {
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor srv;
    ASSERT_TRUE(srv.ok()) << srv.erro().toStdString();
    AmbienteTeste a;
    a.form2.Ado_XML.apontar(srv.fonte());
    // A missing company row is taken as in time, so a new server does not hold up sales.
    EXPECT_EQ(Funcoes_Genericas::VerificaEnvioContabilidade(a.ctx), true); // no company row
    QSqlQuery q(srv.banco());
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO Tb_Usuario (RS) VALUES ('LOJA')"))) << q.lastError().text().toStdString();
    EXPECT_EQ(Funcoes_Genericas::VerificaEnvioContabilidade(a.ctx), true); // no date yet: today written
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT Data_Envio FROM Tb_Usuario")) && q.next());
    // The first check writes the current day as the starting date, and later checks count from
    // there.
    EXPECT_EQ(q.value(0).toDate(), a.relogio.hoje());
    ASSERT_TRUE(q.exec(QStringLiteral("UPDATE Tb_Usuario SET Data_Envio = '2026-09-30'")));
    EXPECT_EQ(Funcoes_Genericas::VerificaEnvioContabilidade(a.ctx), false); // 16/12: October and November unsent
    // A late result shows no box here; telling the operator is left to the caller.
    EXPECT_TRUE(a.msg.caixas.isEmpty());

    // A company table that cannot be read is a failure, shown and logged, never "in time".
    ASSERT_TRUE(q.exec(QStringLiteral("ALTER TABLE Tb_Usuario RENAME TO Tb_Usuario_Fora")));
    // The empty result is a third answer beside true and false, so a caller must test for it
    // before reading the value.
    EXPECT_EQ(Funcoes_Genericas::VerificaEnvioContabilidade(a.ctx), std::nullopt);
    ASSERT_EQ(a.msg.caixas.size(), 1);
    EXPECT_TRUE(a.msg.caixas[0].texto.startsWith("Erro ao verificar o envio de arquivos à Contabilidade!"));
}

// The activation's mends, each with its failure injected: the text shown and whether sales are
// released.
TEST(Ativacao, MendedFaultsShowTheirTextAndReleaseOnlyWhenSound) {
    // Each case alters a finished terminal just before its activation, through a function that can
    // change the state, the database or a replaced step.
    struct Caso {
        const char* nome;
        const char* tecnologia;
        const char* ini;
        std::function<void(Terminal&)> injetar;
        const char* texto; // a box or status text that must appear (nullptr: no box at all)
        int vendaLiberada;
    };
    const Caso casos[] = {
        {"printer year 31 is 2031: its closed day is found", "BEMATECH", "[Relogio]\nFixo=2031-01-15T10:00:00\n",
         [](Terminal& t) { t.diaFechado(QDate(2031, 1, 15)); }, "ECF INOPERANTE 'RZ já Emitida'", 0},
        {"NFC-e with port 0 is not locked", "NFC-e", "",
         [](Terminal& t) {
             t.dispositivoNFCe();
             // NFC-e uses no printer port, so the 0 that locks a Bematech must not matter here.
             t.a.g.PortaECF = 0;
         },
         nullptr, 1},
        {"a printer with port 0 still is", "BEMATECH", "", [](Terminal& t) { t.a.g.PortaECF = 0; }, "Porta inválida!", 0},
        {"NFC-e that never sold: no receipt to recover", "NFC-e", "",
         [](Terminal& t) {
             t.dispositivoNFCe();
             // The missing table has to be read as no receipt pending, and not as an error that
             // holds back sales.
             t.sql(QStringLiteral("DROP TABLE Tb_Cupom"));
         },
         nullptr, 1},
        {"closed-day table that cannot be read", "BEMATECH", "",
         [](Terminal& t) { t.sql(QStringLiteral("ALTER TABLE Tb_Z RENAME TO Tb_Z_Fora")); },
         "Erro ao consultar a Redução Z do dia!", 0},
        {"accounting rule that cannot be read", "BEMATECH", "",
         [](Terminal& t) {
             t.a.g.ContabilidadeVerificada = 0;
             // The server must seem reachable, otherwise the accounting rule would be postponed
             // and its empty answer never seen.
             t.at.op.VerificaServidor = [](Contexto& ctx) { ctx.g->StatusServidor = Mod_ICMP::IP_SUCCESS; };
             // An empty answer is neither in time nor late, and sales must stay withheld. The
             // replaced rule shows no message itself, which is why this case expects no box.
             t.at.op.VerificaEnvioContabilidade = [](Contexto&) { return std::optional<bool>(); };
         },
         nullptr, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Terminal t(QString::fromLatin1(c.tecnologia), QString::fromLatin1(c.ini));
        c.injetar(t);
        t.at.Form_Activate();
        // Boxes and status texts are searched together, because some faults appear in a message
        // box and others only on the status line.
        const QStringList vistos = t.a.msg.textos() + t.a.status.historico;
        if (c.texto) {
            // Only the beginning has to match, since a message may go on with details that are not
            // fixed here.
            EXPECT_TRUE(std::any_of(vistos.cbegin(), vistos.cend(),
                                    [&](const QString& v) { return v.startsWith(QString::fromUtf8(c.texto)); }))
                << vistos.join(" | ").toStdString();
        } else {
            EXPECT_TRUE(t.a.msg.caixas.isEmpty()) << t.a.msg.textos().join(" | ").toStdString();
        }
        EXPECT_EQ(t.a.g.VendaLiberada, c.vendaLiberada);
        // The button has to follow the flag in all these cases, unlike the device error after an
        // earlier release, where the two differ.
        EXPECT_EQ(t.console.menus().habilitado(QStringLiteral("Cmd_Vendas")), c.vendaLiberada == 1);
    }
}

} // namespace
