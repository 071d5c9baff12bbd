#pragma once
// A Bematech or Daruma printer for the day, report and cash-movement tests: the built library
// stand-ins copied into a folder of the test's own, so each printer starts from a fresh memory
// whose clock, payment forms and faults the test writes in its settings file. The computer's
// clock of the context is 16/12/2026 10:00.

#include "device/BibliotecaECF.h"
#include "device/DriverECF.h"
#include "support/Caminhos.h"
#include "support/Fixtures.h"

// Test programs that do not link the virtual printer's core (the outage tests) drive the
// libraries alone and go without the memory readings.
#if __has_include(<EcfVirtual.h>)
#include <EcfVirtual.h>
#define LUMIVO_COM_ECFVIRTUAL 1
#endif

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace lumivo::teste {

class ImpressoraBiblioteca : public ::testing::Test {
protected:
    // Tests that record rows ask for a local file of their own.
    explicit ImpressoraBiblioteca(bool comBanco = false) : a{comBanco} {}

    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        for (const char* nome : {"libBemaFI32.so", "libDaruma32.so"})
            ASSERT_TRUE(QFile::copy(QDir(::lumivo::teste::pastaPlataforma()).filePath(QLatin1String(nome)),
                                    tmp.filePath(QLatin1String(nome))))
                << nome;
        configurar();
        a.g.TituloSistema = QStringLiteral("Lumivo");
        a.ctx.driverECF = &driver;
    }

    // The printer's settings: its clock, identification, payment forms, then `extra` (faults).
    void configurar(const QString& relogio = QStringLiteral("2026-12-16T10:00:00"), const QString& extra = {}) {
        const QString ini = QStringLiteral("[Relogio]\nFixo=") + relogio +
                            QStringLiteral("\n[Identificacao]\nNumeroSerie=SERIE0000000000001\nMFAdicional=A\n"
                                           "NumeroUsuario=3\nModelo=MP-4000 TH FI\n"
                                           "[FormasPagamento]\nForma1=Dinheiro\nForma2=Cheque;1\nForma3=Cartao;1\n") +
                            extra;
        escreverConfiguracao(ini);
    }
    // Both libraries' settings files, whole.
    void escreverConfiguracao(const QString& ini) {
        for (const char* nome : {"BemaFI32-ecf.ini", "Daruma32-ecf.ini"}) {
            QFile f(tmp.filePath(QLatin1String(nome)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(ini.toUtf8());
        }
    }
    void usarBematech() {
        bema = std::make_unique<BibliotecaBematech>(tmp.path(), tmp.filePath(QStringLiteral("C")));
        ASSERT_TRUE(bema->disponivel());
        driver.bematech = bema.get();
        a.g.TecnologiaECF = QStringLiteral("BEMATECH");
    }
    // One receipt of 12,50 on the Bematech library: one item, paid in cash.
    void vendeCupomBematech() {
        ASSERT_EQ(bema->Bematech_FI_AbreCupomMFD("", "", ""), 1);
        ASSERT_EQ(bema->Bematech_FI_VendeItemDepartamento("1", "ARROZ", "FF", "12,50", "1,000", "0", "0",
                                                          "01", "UN"),
                  1);
        ASSERT_EQ(bema->Bematech_FI_IniciaFechamentoCupomMFD("D", "$", "0", "00000000000000"), 1);
        ASSERT_EQ(bema->Bematech_FI_EfetuaFormaPagamento("Dinheiro", "00000000001250"), 1);
        ASSERT_EQ(bema->Bematech_FI_TerminaFechamentoCupom("OBRIGADO"), 1);
    }
    void usarDaruma() {
        dar = std::make_unique<BibliotecaDaruma>(tmp.path(), tmp.filePath(QStringLiteral("C")));
        ASSERT_TRUE(dar->disponivel());
        driver.daruma = dar.get();
        a.g.TecnologiaECF = QStringLiteral("DARUMA");
    }
#ifdef LUMIVO_COM_ECFVIRTUAL
    // The printer's memory as the library left it ("BemaFI32" or "Daruma32").
    std::unique_ptr<ecfvirtual::EcfVirtual> memoria(const char* nome) const {
        ecfvirtual::Configuracao cfg;
        cfg.pasta = tmp.path();
        cfg.nome = QLatin1String(nome);
        return std::make_unique<ecfvirtual::EcfVirtual>(cfg);
    }
#endif
    QString bobina(const char* nome) const {
        QFile f(tmp.filePath(QLatin1String(nome) + QStringLiteral("-bobina.txt")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir tmp;
    AmbienteTeste a;
    DriverECF driver;
    std::unique_ptr<BibliotecaBematech> bema;
    std::unique_ptr<BibliotecaDaruma> dar;
};

} // namespace lumivo::teste
