// The printer status panel: each status code shows its text, the receipt state's effects, and
// the two failures (status unreadable, no serial number).

#include "ConsoleTeste.h"

namespace lumivo::teste {
namespace {

// A test calls leitura first and MostraStatusImpressora after it. Anything leitura set can be
// replaced between the two calls, which is how the failure cases are made. The test framework
// builds a new object for each test, so no reading carries over to the next.
class StatusImpressora : public ConsoleTeste {
protected:
    // A device answering with the given codes; every other reading is a healthy NFC-e one.
    void leitura(const QString& tecnologia, const QString& memoria = "0", const QString& impressora = "0",
                 const QString& gaveta = "1", const QString& papel = "0", const QString& cupom = "1") {
        a.g.TecnologiaECF = tecnologia;
        // A serial of blanks alone ends the call early, so the tests that expect a filled panel
        // need this text in place.
        a.g.NumeroSerieECF = QStringLiteral("FA12345678000199 0001");
        a.g.NumeroLoja = QStringLiteral("0001");
        a.g.NumeroCaixa = QStringLiteral("0002");
        // The reader runs after leitura has returned, when its reference parameters may be gone,
        // so the strings are captured by copy. The counter list is reached through this.
        auto leitor = [=, this](Contexto& ctx) {
            lidos << tecnologia;
            ctx.g->StatusMemoriaFiscal = memoria;
            ctx.g->StatusImpressora = impressora;
            ctx.g->StatusGaveta = gaveta;
            ctx.g->StatusPapel = papel;
            ctx.g->StatusCupomECF = cupom;
            ctx.g->StatusReservado = QStringLiteral("R");
            ctx.g->EspacoLivreMF = QStringLiteral("99%");
            return true;
        };
        // All five slots get the same reader, so a test can change the technology without picking
        // a slot. A test that needs a failing read must replace its slot after this call, because
        // leitura overwrites all five.
        console.ecf.LeStatusYanco = console.ecf.LeStatusNCR = console.ecf.LeStatusBematech =
            console.ecf.LeStatusDaruma = console.ecf.LeStatusNFCe = leitor;
    }
    QStringList lidos;
};

TEST_F(StatusImpressora, NFCeMostraOPainelDoPseudoDispositivo) {
    leitura(QStringLiteral("NFC-e"));
    // With a text already on the status line, the empty text expected below shows that the call
    // clears it.
    a.status.mostrar(QStringLiteral("Aguarde..."));
    ASSERT_TRUE(console.MostraStatusImpressora());
    const PainelStatus& p = console.painel();
    EXPECT_EQ(p.txtImpressora, "NFC-e");
    EXPECT_EQ(p.txtStatus, "Inicializada");
    EXPECT_EQ(p.txtStatusImpressora, "OK");
    EXPECT_EQ(p.txtSensorGaveta, "Fechado");
    EXPECT_EQ(p.txtSensorPapel, "Com Papel");
    EXPECT_EQ(p.txtStatusCupom, "Fechado");
    EXPECT_EQ(p.TxtNSerial, a.g.NumeroSerieECF);
    EXPECT_EQ(p.txtLoja, "0001");
    EXPECT_EQ(p.txtCX, "0002");
    EXPECT_EQ(p.txtReservado, "R");
    EXPECT_EQ(p.txtEspacoLivreMF, "99%");
    // Memory code 0 sets this to 1, and coupon code 1, leitura's default, sets EstadoCupom to 1.
    EXPECT_EQ(a.g.DiaNaoIniciado, 1);
    EXPECT_EQ(a.g.EstadoCupom, 1);
    EXPECT_EQ(a.status.texto(), "");
    EXPECT_TRUE(a.msg.caixas.isEmpty());
    // A single entry shows that one refresh reads the device once.
    EXPECT_EQ(lidos, QStringList{"NFC-e"});
}

TEST_F(StatusImpressora, CadaCodigoMostraSeuTexto) {
    struct Caso {
        const char* campo;
        const char* codigo;
        const char* texto;
    };
    // The last row of each field holds a code with no text of its own, such as 7 for the memory or
    // 6 for the printer, and the panel field is then empty.
    const Caso casos[] = {
        {"memoria", "0", "Inicializada"},
        {"memoria", "1", "Erro de Inicialização"},
        {"memoria", "2", "Memória não inicializada/com problema"},
        {"memoria", "3", "Erro de escrita na Memória Fiscal"},
        {"memoria", "7", ""},
        {"impressora", "0", "OK"},
        {"impressora", "1", "Erro de Inicialização"},
        {"impressora", "2", "Erro no Temporizador"},
        {"impressora", "3", "Erro ao Reinicializar"},
        {"impressora", "4", "Aquecimento excessivo"},
        {"impressora", "5", "Em Intervenção Técnica"},
        {"impressora", "6", ""},
        {"gaveta", "0", "Aberto"},
        {"gaveta", "1", "Fechado"},
        {"gaveta", "3", ""},
        {"papel", "0", "Com Papel"},
        {"papel", "1", "SEM PAPEL"},
        {"papel", "2", "Pouco Papel"},
        {"papel", "3", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " " + c.codigo);
        const QString codigo = QString::fromLatin1(c.codigo);
        const QString campo = QString::fromLatin1(c.campo);
        // Just the field under test takes the row's code and the other three keep their healthy
        // value. The row "gaveta", "0" leaves memory, printer and paper at 0.
        leitura(QStringLiteral("BEMATECH"), campo == "memoria" ? codigo : "0", campo == "impressora" ? codigo : "0",
                campo == "gaveta" ? codigo : "1", campo == "papel" ? codigo : "0");
        // leitura does not touch this flag and the row before may have left it at 1, so a memory
        // error could not be seen to leave it at 0.
        a.g.DiaNaoIniciado = 0;
        ASSERT_TRUE(console.MostraStatusImpressora());
        const PainelStatus& p = console.painel();
        const QString mostrado = campo == "memoria"      ? p.txtStatus
                                 : campo == "impressora" ? p.txtStatusImpressora
                                 : campo == "gaveta"     ? p.txtSensorGaveta
                                                         : p.txtSensorPapel;
        EXPECT_EQ(mostrado, QString::fromUtf8(c.texto));
        // A memory code other than 0 leaves the flag at 0. Errors in the other fields do not
        // matter: printer code 3 still gives 1.
        EXPECT_EQ(a.g.DiaNaoIniciado, campo == "memoria" && codigo != "0" ? 0 : 1);
    }
}

TEST_F(StatusImpressora, EstadoDoCupomPorTecnologia) {
    struct Caso {
        const char* tecnologia;
        const char* status; // StatusCupomECF, or EstadoCupom on Daruma
        int estadoAntes;
        const char* texto;
        int estadoDepois;
        bool aberto;
    };
    // The 9 is a start value that shows whether the state is written: codes 1 and 2 replace it,
    // while 4, 8, 16, 32 and 64 leave it. On Daruma the start value is itself the input, so 4
    // shows "Finalizando" and ends as 1, while 0 and the unknown 7 stay as they are.
    const Caso casos[] = {
        {"BEMATECH", "1", 9, "Fechado", 1, false},
        {"BEMATECH", "2", 9, "Aberto", 2, true},
        {"YANCO", "4", 9, "Finalizando", 9, false},
        {"NCR", "8", 9, "Finalizado", 9, false},
        {"BEMATECH", "16", 9, "Desconto Sobre Sub-Total", 9, false},
        {"NFC-e", "32", 9, "Cupom Não-Fiscal Aberto", 9, false},
        {"NFC-e", "64", 9, "", 9, false},
        {"DARUMA", "", 0, "Fechado", 0, false},
        {"DARUMA", "", 1, "Aberto", 1, true},
        {"DARUMA", "", 4, "Finalizando", 1, false},
        {"DARUMA", "", 8, "Finalizado", 1, false},
        {"DARUMA", "", 16, "Desconto Sobre Sub-Total", 1, false},
        {"DARUMA", "", 32, "Cupom Não-Fiscal Aberto", 1, false},
        {"DARUMA", "", 7, "", 7, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tecnologia) + " " + c.status + " " + std::to_string(c.estadoAntes));
        leitura(QString::fromLatin1(c.tecnologia), "0", "0", "1", "0", QString::fromLatin1(c.status));
        // Set again for each row because the row before leaves its own result here.
        a.g.EstadoCupom = c.estadoAntes;
        // Rows that open the coupon set this to true, which would spoil the check of the next row.
        a.g.CupomAberto = false;
        ASSERT_TRUE(console.MostraStatusImpressora());
        EXPECT_EQ(console.painel().txtStatusCupom, QString::fromUtf8(c.texto));
        EXPECT_EQ(a.g.EstadoCupom, c.estadoDepois);
        EXPECT_EQ(a.g.CupomAberto, c.aberto);
    }
}

TEST_F(StatusImpressora, StatusIlegivelAvisaEDeixaOPainel) {
    // The second technology has no reader set by leitura, and it must end just like a reader that
    // returns false.
    for (const char* tecnologia : {"BEMATECH", "EPSON"}) {
        SCOPED_TRACE(tecnologia);
        leitura(QStringLiteral("BEMATECH"));
        console.ecf.LeStatusBematech = [](Contexto&) { return false; };
        a.g.TecnologiaECF = QString::fromLatin1(tecnologia);
        // Boxes pile up in this list, so it is emptied for the count of one to hold on the second
        // pass.
        a.msg.caixas.clear();
        EXPECT_FALSE(console.MostraStatusImpressora());
        ASSERT_EQ(a.msg.caixas.size(), 1);
        EXPECT_EQ(a.msg.caixas[0], (Caixa{a.g.TituloSistema, "Problema encontrado com a impressora", Icone::Nenhum,
                                         Botoes::Ok, 1}));
        EXPECT_EQ(a.status.texto(), "Problema encontrado com a impressora");
        EXPECT_EQ(console.painel().txtStatus, QStringLiteral(">>> NÃO INICIALIZADA <<<"));
        EXPECT_EQ(console.painel().txtImpressora, "");
    }
}

TEST_F(StatusImpressora, SemNumeroDeSerieOProgramaTermina) {
    leitura(QStringLiteral("BEMATECH"));
    // This must follow leitura, which fills in a valid serial. Blanks count as no number.
    a.g.NumeroSerieECF = QStringLiteral("   ");
    EXPECT_FALSE(console.MostraStatusImpressora());
    ASSERT_EQ(a.msg.caixas.size(), 1);
    EXPECT_EQ(a.msg.caixas[0],
              (Caixa{a.g.TituloSistema,
                     "Erro ao Inicializar Impressora Fiscal!\r\nFavor Contactar Suporte: Erro ao Ler Número de Série.",
                     Icone::Critico, Botoes::Ok, 1}));
    EXPECT_EQ(janelas.chamadas, QStringList{"EncerraPrograma"});
    // The global state holds 0001 and 0002 here, so the empty shop and till fields show that the
    // serial is checked before they are filled.
    EXPECT_EQ(console.painel().txtLoja, "");
    EXPECT_EQ(console.painel().txtCX, "");
}

TEST_F(StatusImpressora, AtualizaStatusEscreveErroQuandoNaoLe) {
    leitura(QStringLiteral("NFC-e"));
    console.ecf.LeStatusNFCe = [](Contexto&) { return false; };
    console.AtualizaStatus();
    EXPECT_EQ(a.status.texto(), "ERRO");
}

} // namespace
} // namespace lumivo::teste
