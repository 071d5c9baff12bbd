/*
 * Lets one sale test run on five printing technologies behind a single interface. A factory
 * function such as bematech() or yanco() builds a Dispositivo; Venda takes ownership of it, fills
 * the database and globals, calls preparar to hook the device into the context, then sells two
 * items through VendeItem. The test carries on with the same context and checks the database rows
 * or impresso(). The context holds plain pointers into the device, so the device has to stay alive
 * while commands are sent.
 */
#pragma once
// The five technologies' devices for the sale tests, each ready to sell on a fresh if.db: the
// printer library stand-ins loaded for real, the Yanco and NCR simulators on a pseudo-terminal,
// and the NFC-e pseudo-device row. Each tells what it printed or was sent.

#include "ParPty.h"
#include "Simuladores.h"
#include "device/BibliotecaECF.h"
#include "device/Comandos_Impressora.h"
#include "device/DriverECF.h"
#include "device/PortaSerial.h"
#include "fiscalops/OperacoesFiscais.h"
#include "support/Caminhos.h"
#include "support/VendaTeste.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace lumivo::teste {

// Ends inside [FormasPagamento] on purpose: text appended after it, such as "Forma2=Cheque\n",
// continues that section until it opens one of its own.
inline const char* const kImpressora = "[Identificacao]\nNumeroSerie=SERIE0000000000001\nModelo=MP-4000 TH FI\n"
                                "MFAdicional=A\nNumeroUsuario=3\n[FormasPagamento]\nForma1=Dinheiro\n";

// A sale's settings on a fresh if.db: cursors, device identity, payment forms 1, 2 and 5, and
// two products (ARROZ, tax slot 01; FEIJAO, slot 02; CFOP 5102).
inline void preparaVenda(AmbienteTeste& a, const QString& tecnologia) {
    apontaCursoresVenda(a);
    identidadeVenda(a.g, tecnologia);
    a.g.UnidadeProduto = QStringLiteral("UN");
    // The index is the form number less one, so [4] is form 5; forms 3 and 4 are not set here.
    a.g.FormasPagamento[0] = QStringLiteral("Dinheiro");
    a.g.FormasPagamento[1] = QStringLiteral("Cheque");
    a.g.FormasPagamento[4] = QStringLiteral("Cartao ");
    const QVariantMap cfop{{QStringLiteral("CFOP_ECF"), QStringLiteral("5102")}};
    produtoVenda(a.pasta.banco(), 1, QStringLiteral("ARROZ"), QStringLiteral("01"), cfop);
    produtoVenda(a.pasta.banco(), 2, QStringLiteral("FEIJAO"), QStringLiteral("02"), cfop);
}

// One technology's device, ready to sell, and what it printed or was sent.
class Dispositivo {
public:
    // Venda deletes the device through this base, so the destructor must be virtual for
    // SerialVenda to close its port and simulator.
    virtual ~Dispositivo() = default;
    virtual bool preparar(AmbienteTeste& a) = 0;
    virtual QString impresso() = 0;
};

class BibliotecaVenda : public Dispositivo {
public:
    explicit BibliotecaVenda(bool bematech, QString extra = {}) : m_bematech(bematech), m_extra(std::move(extra)) {}
    bool preparar(AmbienteTeste& a) override {
        const char* lib = m_bematech ? "libBemaFI32.so" : "libDaruma32.so";
        // The copy gives each object its own library file beside its own settings and paper roll.
        // QFile::copy refuses an existing target, so a second preparar on the same object returns
        // false.
        if (!QFile::copy(QDir(::lumivo::teste::pastaPlataforma()).filePath(QLatin1String(lib)),
                         m_tmp.filePath(QLatin1String(lib))))
            return false;
        QFile ini(m_tmp.filePath(m_bematech ? QStringLiteral("BemaFI32-ecf.ini") : QStringLiteral("Daruma32-ecf.ini")));
        if (!ini.open(QIODevice::WriteOnly))
            return false;
        ini.write(kImpressora);
        ini.write(m_extra.toUtf8());
        // Closing flushes the buffered text, so the library finds the whole file when it reads its
        // settings.
        ini.close();
        if (m_bematech) {
            m_bema = std::make_unique<BibliotecaBematech>(m_tmp.path(), m_tmp.filePath(QStringLiteral("C")));
            m_driver.bematech = m_bema.get();
        } else {
            m_dar = std::make_unique<BibliotecaDaruma>(m_tmp.path(), m_tmp.filePath(QStringLiteral("C")));
            m_driver.daruma = m_dar.get();
        }
        // The context now points into this object through m_driver, which in turn points to the
        // library held by m_bema or m_dar.
        a.ctx.driverECF = &m_driver;
        return m_bematech ? m_bema->disponivel() : m_dar->disponivel();
    }
    QString impresso() override {
        // A roll that cannot be opened reads as empty text, the same as one with nothing printed.
        QFile f(m_tmp.filePath(m_bematech ? QStringLiteral("BemaFI32-bobina.txt") : QStringLiteral("Daruma32-bobina.txt")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // The folder of the printer's memory, settings and journal.
    QString pasta() const { return m_tmp.path(); }

    // Faults or settings added to the printer's settings file (read again at the next call).
    void configurar(const QString& extra) {
        // The file is rewritten whole: the factory's m_extra stays, while text from an earlier
        // configurar is dropped. Calling it with an empty text therefore clears faults added
        // before.
        QFile ini(m_tmp.filePath(m_bematech ? QStringLiteral("BemaFI32-ecf.ini") : QStringLiteral("Daruma32-ecf.ini")));
        if (ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
            ini.write(QByteArray(kImpressora) + m_extra.toUtf8() + extra.toUtf8());
    }

private:
    bool m_bematech;
    QString m_extra;
    // Declared before the libraries, so it is destroyed after them and the folder lasts until they
    // are released.
    QTemporaryDir m_tmp;
    DriverECF m_driver;
    std::unique_ptr<BibliotecaBematech> m_bema;
    std::unique_ptr<BibliotecaDaruma> m_dar;
};

// Runs the program's real PortaSerial against a simulator, each on its own side of a
// pseudo-terminal pair.
template <class Simulador>
class SerialVenda : public Dispositivo {
public:
    bool preparar(AmbienteTeste& a) override {
        if (!m_par.ok())
            return false;
        m_sim = std::make_unique<Simulador>(m_memoria.path());
        // The simulator is connected before the program's port opens, so there is already
        // something to answer the first byte.
        if (!m_sim->conectar(m_par.ladoSimulador()))
            return false;
        m_porta.definirDispositivo(m_par.ladoPrograma());
        a.ctx.MSComm1 = &m_porta;
        a.g.SequenciaYanco = 10;
        return m_porta.conectar();
    }
    // Latin-1 turns each byte into one character, so control bytes in the protocol survive the
    // conversion. Call it only after preparar has created the simulator.
    QString impresso() override { return QString::fromLatin1(m_sim->recebidos()); }
    Simulador& sim() { return *m_sim; }
    // The program's side closes before the simulator's. m_sim is still null if preparar gave up
    // early or was never called.
    ~SerialVenda() override {
        m_porta.desconectar();
        if (m_sim)
            m_sim->desconectar();
    }

private:
    // First member, so destroyed last: the pseudo-terminal outlives both ends that use it.
    pares::ParPty m_par;
    QTemporaryDir m_memoria;
    std::unique_ptr<Simulador> m_sim;
    PortaSerial m_porta;
};

// Has no printer behind it: preparar only adds the Tb_ECF row, with its nCOO at 0, and impresso is
// empty, so tests check the database instead.
class NFCeVenda : public Dispositivo {
public:
    bool preparar(AmbienteTeste& a) override {
        executaSql(a.pasta.banco(), QStringLiteral("INSERT INTO Tb_ECF (Serie_IF, nCOO) VALUES ('SERIE0000000000001', 0)"));
        return true;
    }
    QString impresso() override { return {}; }
};

// A receipt with two items (20,00 + 4,50) on one technology's device.
struct Venda {
    // EXPECT is used because googletest's ASSERT macros return from the function, which a
    // constructor does not allow. A failed preparar is thus reported, but the sales below still
    // run.
    explicit Venda(const char* tecnologia, std::unique_ptr<Dispositivo> d) : disp(std::move(d)) {
        namespace CI = Comandos_Impressora;
        preparaVenda(a, QString::fromLatin1(tecnologia));
        EXPECT_TRUE(disp->preparar(a));
        // Quantity, unit price and total are passed as texts: 10,000 x 2,00 = 20,00 here and 3,000
        // x 1,50 = 4,50 next, which leaves a subtotal of 24,50.
        EXPECT_EQ(CI::VendeItem(a.ctx, "1", "ARROZ", "10,000", "2,00", "20,00", "01", "0"), "OK");
        EXPECT_EQ(CI::VendeItem(a.ctx, "2", "FEIJAO", "3,000", "1,50", "4,50", "02", "0"), "OK");
        // Drops the boxes raised so far, so a test counts only those from its own steps.
        a.msg.caixas.clear();
    }
    // Gives an empty map when no receipt row exists.
    QVariantMap cupom() { return linhasVenda(a.pasta.banco(), QStringLiteral("SELECT * FROM Tb_Cupom")).value(0); }
    QList<QVariantMap> itens() {
        return linhasVenda(a.pasta.banco(), QStringLiteral("SELECT * FROM Tb_ItemXCupom ORDER BY Id_Item"));
    }
    QList<QVariantMap> pagamentos() {
        return linhasVenda(a.pasta.banco(), QStringLiteral("SELECT * FROM Tb_FinalizadoraXCupom ORDER BY ID"));
    }
    // Declared before disp, so it is ready when the constructor body runs and is destroyed after
    // the device.
    AmbienteTeste a;
    std::unique_ptr<Dispositivo> disp;
};

inline std::unique_ptr<Dispositivo> bematech(const QString& extra = {}) {
    return std::make_unique<BibliotecaVenda>(true, QStringLiteral("Forma2=Cheque\nForma3=Cartao;1\n") + extra);
}
// Only two forms are programmed here, and CHEQUE differs in case from the program's own "Cheque".
inline std::unique_ptr<Dispositivo> daruma(const QString& extra = {}) {
    return std::make_unique<BibliotecaVenda>(false, QStringLiteral("Forma2=CHEQUE\n") + extra);
}
inline std::unique_ptr<Dispositivo> yanco() { return std::make_unique<SerialVenda<pares::SimuladorYanco>>(); }
inline std::unique_ptr<Dispositivo> ncr() { return std::make_unique<SerialVenda<pares::SimuladorNCR>>(); }
inline std::unique_ptr<Dispositivo> nfce() { return std::make_unique<NFCeVenda>(); }

// The NFC-e sale screen shown with its subtotal box.
struct TelaSubtotalVenda {
    // Replaces whatever driver the context had. The context keeps the address of d, so this object
    // must stay in place while the context is used; the subtotal is captured by value and needs no
    // such care.
    explicit TelaSubtotalVenda(Contexto& ctx, const QString& subtotal) {
        d.vendaVisivel = [] { return true; };
        d.subTotalVenda = [subtotal] { return subtotal; };
        ctx.driverECF = &d;
    }
    DriverECF d;
};

} // namespace lumivo::teste
