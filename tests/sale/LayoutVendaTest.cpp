// The sale screen's geometry: the record taken at load, the scaling to 1024 x 768, 1280 x 1024
// and 800 x 600 screens, F10 and F11 rebuilt from the record, the fixed layouts 11 and 12 with
// their stored number, and the resolution check.

#include "VendaTeste.h"
#include "base/ConectaBancos.h"
#include "base/ParametrosBD.h"

#include <cmath>

namespace lumivo::teste {
namespace {

// A loaded screen (design recorded and scaled) on a screen of the given size.
struct TelaCarregada : TelaVenda {
    // The metric has to be set before Form_Load, because loading both records the design and
    // scales it to the screen size found at that moment. The defaults are the design size, where
    // both factors are 1.
    explicit TelaCarregada(int largura = 1024, int altura = 768, double twipsPorPixel = 15) {
        v.metrica() = MetricaTela::pixels(largura, altura, twipsPorPixel);
        v.Form_Load();
    }
    const ControleVenda& c(const char* nome) const { return v.controle(QString::fromLatin1(nome)); }
};

// A copied snapshot of one control, so it stays as it was while later calls move the live
// controls. The defaulted comparison is exact, with no tolerance on the doubles: two layouts count
// as equal only if they were computed to the same bits.
struct Geometria {
    QString nome;
    double left, top, width, height, fonte;
    bool visivel;
    bool operator==(const Geometria&) const = default;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the same
// namespace as Geometria. Without it a failed comparison would print raw bytes.
void PrintTo(const Geometria& g, std::ostream* os) {
    *os << g.nome.toStdString() << " " << g.left << "/" << g.top << "/" << g.width << "/" << g.height << " font "
        << g.fonte << (g.visivel ? " visible" : " hidden");
}

QList<Geometria> geometria(const VendaItem& v) {
    QList<Geometria> r;
    for (const ControleVenda& c : v.controles())
        r << Geometria{c.nome, c.left, c.top, c.width, c.height, c.tamanhoFonte, c.visivel};
    // The window goes in as one more entry, with a fixed font and visibility, so a single
    // comparison covers it together with the controls.
    r << Geometria{QStringLiteral("janela"), v.janela().left, v.janela().top, v.janela().width, v.janela().height, 0, true};
    return r;
}

// Element by element, so a failure names the control.
void mesmaGeometria(const QList<Geometria>& a, const QList<Geometria>& b, const char* onde) {
    // ASSERT_EQ returns from this helper alone, and the calling test carries on. It is needed here
    // because the loop indexes both lists by the size of the first.
    ASSERT_EQ(a.size(), b.size()) << onde;
    for (qsizetype i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i], b[i]) << onde;
}

TEST(LayoutVenda, NaTelaDoDesenhoSoAFonteDaListaMuda) {
    TelaCarregada t;
    const QList<ControleVenda> desenho = ControlesVendaDesenho();
    // Design and screen are paired by index, so this relies on controles() keeping the order of
    // ControlesVendaDesenho().
    for (qsizetype i = 0; i < desenho.size(); ++i) {
        const ControleVenda& d = desenho[i];
        const ControleVenda& c = t.v.controles()[i];
        EXPECT_DOUBLE_EQ(c.left, d.left) << d.nome.toStdString();
        EXPECT_DOUBLE_EQ(c.top, d.top) << d.nome.toStdString();
        EXPECT_DOUBLE_EQ(c.width, d.width) << d.nome.toStdString();
        EXPECT_DOUBLE_EQ(c.height, d.height) << d.nome.toStdString();
        if (d.nome != QLatin1String("lstCupom")) {
            EXPECT_DOUBLE_EQ(c.tamanhoFonte, d.tamanhoFonte) << d.nome.toStdString();
        }
    }
    EXPECT_DOUBLE_EQ(t.c("lstCupom").tamanhoFonte, 11);
    EXPECT_FALSE(t.c("lbEmpresa").visivel) << "the header block is hidden at design";
    EXPECT_DOUBLE_EQ(t.v.janela().width, 15360);
    EXPECT_DOUBLE_EQ(t.v.janela().height, 10920);

    // 1024 x 768 at 12 twips per pixel is measured as 1024 x 768 too.
    TelaCarregada doze(1024, 768, 12);
    mesmaGeometria(geometria(doze.v), geometria(t.v), "12 twips");
}

TEST(LayoutVenda, RegistroEmUnidadesInteirasComMeiosParaOPar) {
    // Ties go to the even neighbour, so 2.5 gives 2 while 3.5 gives 4. Values beyond 16 bits stop
    // at the limit instead of wrapping: 1e6 becomes 32767.
    EXPECT_EQ(ArredondaInteiro16(2.5), 2);
    EXPECT_EQ(ArredondaInteiro16(3.5), 4);
    EXPECT_EQ(ArredondaInteiro16(-2.5), -2);
    EXPECT_EQ(ArredondaInteiro16(4.591), 5);
    EXPECT_EQ(ArredondaInteiro16(1e6), 32767);

    TelaCarregada t;
    const auto& registro = t.v.GeometriaControles();
    const qint16 i = t.v.IndiceControle(QStringLiteral("Shape2"));
    // An unknown name yields index 0, so the name is checked before the entry's numbers are
    // trusted to be those of Shape2.
    ASSERT_EQ(registro[i].Nome, "Shape2");
    EXPECT_EQ(registro[i].Left, 5);
    EXPECT_EQ(registro[i].Top, 151);
    EXPECT_EQ(t.v.IndiceControle(QStringLiteral("NaoExiste")), 0);
    EXPECT_EQ(t.v.IndiceControle(QStringLiteral("shape2")), 0) << "names compare exactly";
    for (const GeometriaControle& g : registro)
        EXPECT_NE(g.Nome, "tmrTempo");

    // The factors are 1 on this screen, so F10 shows the rounded record itself: a left of 5 units
    // at about 13.068 twips each is 65.34 twips.
    t.v.TelaPadrao();
    EXPECT_NEAR(t.c("Shape2").left * TwipsPorUnidadeX, 65.34, 0.01);
    EXPECT_NEAR(t.c("Shape2").top * TwipsPorUnidadeY, 179.68, 0.01);
}

TEST(LayoutVenda, F10EF11NaoAcumulamEscala) {
    // The axes scale separately: 1280 / 1024 = 1.25 across and 1024 / 768 = 1.333 down. The
    // window's 15360 x 10920 becomes 19200 x 14560, and the list font follows the width, 11 * 1.25
    // = 13.75.
    TelaCarregada t(1280, 1024);
    t.v.TelaPadrao();
    EXPECT_DOUBLE_EQ(t.v.janela().left, 0);
    EXPECT_DOUBLE_EQ(t.v.janela().top, 0);
    EXPECT_DOUBLE_EQ(t.v.janela().width, 19200);
    EXPECT_DOUBLE_EQ(t.v.janela().height, 14560);
    EXPECT_DOUBLE_EQ(t.c("lstCupom").tamanhoFonte, 13.75);
    const auto f10 = geometria(t.v);
    // A second F10 must start from the record again. Scaling the current values would take the
    // window from 19200 to 24000.
    t.v.TelaPadrao();
    mesmaGeometria(geometria(t.v), f10, "F10");

    t.v.TelaInvertida();
    const auto f11 = geometria(t.v);
    EXPECT_DOUBLE_EQ(t.v.janela().width, 19200);
    EXPECT_DOUBLE_EQ(t.v.janela().height, 14560);
    EXPECT_TRUE(t.c("lbEmpresa").visivel);
    EXPECT_TRUE(t.c("Shape6").visivel);
    // The description takes the code box's place and width; the code box the description's place.
    const auto& reg = t.v.GeometriaControles();
    // The expected values come from the record and not from the live controls, which F11 has
    // already exchanged.
    const GeometriaControle& codigo = reg[t.v.IndiceControle(QStringLiteral("txtCodigo"))];
    const GeometriaControle& descricao = reg[t.v.IndiceControle(QStringLiteral("txtDescricao"))];
    EXPECT_DOUBLE_EQ(t.c("txtDescricao").width, codigo.Width * 1.25);
    EXPECT_DOUBLE_EQ(t.c("txtDescricao").top, codigo.Top * (1024.0 / 768));
    EXPECT_DOUBLE_EQ(t.c("txtCodigo").top, descricao.Top * (1024.0 / 768));
    EXPECT_DOUBLE_EQ(t.c("txtCodigo").width, codigo.Width * 1.25);
    t.v.TelaInvertida();
    mesmaGeometria(geometria(t.v), f11, "F11 twice: the pairs do not swap back");

    // The snapshot includes visibility, so returning from F11 must also hide again what F11
    // showed.
    t.v.TelaPadrao();
    mesmaGeometria(geometria(t.v), f10, "F10");
    EXPECT_FALSE(t.c("lbEmpresa").visivel);
}

TEST(LayoutVenda, OitocentosPorSeiscentos) {
    // Both factors are 0.78125 here (800 / 1024 and 600 / 768), giving a window of 12000 x 8531.25
    // and a list font of 8.59375.
    TelaCarregada t(800, 600);
    t.v.TelaPadrao();
    EXPECT_DOUBLE_EQ(t.v.janela().width, 15360 * 0.78125);
    EXPECT_DOUBLE_EQ(t.v.janela().height, 10920 * 0.78125);
    EXPECT_DOUBLE_EQ(t.c("lstCupom").tamanhoFonte, 11 * 0.78125);
    EXPECT_DOUBLE_EQ(t.c("txtSubTotal").tamanhoFonte, 60) << "only the list's font follows the screen";
}

class LayoutFixo : public ::testing::Test {
protected:
    void linhaConVendas() { t.sql(t.a.pasta.banco(), QStringLiteral("INSERT INTO Tb_ConVendas (ID_ConVendas, TelaVenda) VALUES (1, 11)")); }
    // With no row the result is an invalid QVariant, whose toInt() is 0 and so matches neither
    // layout number. The query has no ordering, so it counts on the table holding one row at most.
    QVariant telaVenda() {
        QSqlQuery q(t.a.pasta.banco());
        q.exec(QStringLiteral("SELECT TelaVenda FROM Tb_ConVendas"));
        return q.next() ? q.value(0) : QVariant();
    }
    // Runs after the member t is constructed, so Form_Load has already finished when
    // Ado_Parametros is pointed at the local database.
    void SetUp() override { t.a.form2.Ado_Parametros.apontar(t.a.pasta.local(TipoConexao::LocalCurta)); }
    TelaCarregada t{1280, 1024};
};

TEST_F(LayoutFixo, Modelo11FicaSemEscalaEMostraOCabecalho) {
    linhaConVendas();
    // Starts the shared number at another value, so the 11 expected at the end has to come from
    // TelaModelo11.
    t.a.g.LayoutTelaVenda = 12;
    // Taken after load, so this width already carries the 1.25 factor, and model 11 must leave it
    // alone.
    const double largura = t.c("lbCli1").width;
    t.v.TelaModelo11();
    EXPECT_DOUBLE_EQ(t.c("Frame2").width, 1454.234) << "wider than the window, as given";
    EXPECT_DOUBLE_EQ(t.c("Frame2").top, 8514.519);
    EXPECT_DOUBLE_EQ(t.c("txtLoja").left, 795);
    // The panel's left is in layout units and the line's offset in twips, so the offset is
    // converted before adding: 9.182 + 120 / 13.068 is about 18.37, with no screen factor.
    EXPECT_DOUBLE_EQ(t.c("lbCli1").left, 9.182 + 120 / TwipsPorUnidadeX);
    EXPECT_DOUBLE_EQ(t.c("lbCli1").top, 5273.196 + 360 / TwipsPorUnidadeY);
    EXPECT_DOUBLE_EQ(t.c("Label11").width, 1080 / TwipsPorUnidadeX);
    EXPECT_DOUBLE_EQ(t.c("lbCli1").width, largura) << "left and top only";
    EXPECT_TRUE(t.c("lbEmpresa").visivel);
    EXPECT_TRUE(t.c("Shape6").visivel);
    EXPECT_EQ(telaVenda().toInt(), 11);
    EXPECT_EQ(t.a.g.LayoutTelaVenda, 11);
    EXPECT_TRUE(t.janelas.chamadas.isEmpty());
}

TEST_F(LayoutFixo, Modelo12EscalaEGuardaONumero) {
    linhaConVendas();
    const auto& reg = t.v.GeometriaControles();
    t.v.TelaModelo12();
    // Unlike model 11, the fixed numbers are multiplied by the screen factors: 1454.234 * 1.25 =
    // 1817.7925.
    EXPECT_DOUBLE_EQ(t.c("Frame2").width, 1454.234 * 1.25);
    EXPECT_DOUBLE_EQ(t.c("lstCupom").height, 7100 * (1024.0 / 768));
    EXPECT_DOUBLE_EQ(t.c("Image1").left, reg[t.v.IndiceControle(QStringLiteral("Image1"))].Left * 1.25)
        << "not placed: its recorded place, scaled once";
    EXPECT_DOUBLE_EQ(t.v.janela().width, 19200);
    // The customer lines sit in the customer panel, in twips from its corner.
    EXPECT_DOUBLE_EQ(t.c("lbCli1").left, (9.182 + 120 / TwipsPorUnidadeX) * 1.25);
    EXPECT_DOUBLE_EQ(t.c("lbCli1").top, (5271.574 + 310 / TwipsPorUnidadeY) * (1024.0 / 768));
    EXPECT_FALSE(t.c("lbEmpresa").visivel);
    EXPECT_EQ(telaVenda().toInt(), 12);
    EXPECT_EQ(t.a.g.LayoutTelaVenda, 12);

    // F10 afterwards puts the recorded geometry back.
    t.v.TelaPadrao();
    // Holds only while model 12 leaves the record untouched and changes just the live controls.
    EXPECT_DOUBLE_EQ(t.c("Frame2").width, reg[t.v.IndiceControle(QStringLiteral("Frame2"))].Width * 1.25);

    // The next start reads the number back and still shows the design arrangement.
    t.sql(t.a.pasta.banco(), QStringLiteral("INSERT INTO Tb_ECF (PORTACOM, Marca, CodNacECF) VALUES (1, 'NFC-e', '990001')"));
    VendaItem proxima(t.a.ctx);
    // Replaces the server check with an empty step for this load.
    proxima.op.VerificaServidor = [](Contexto&) {};
    proxima.metrica() = MetricaTela::pixels(1280, 1024);
    // Cleared before loading, so the 12 found afterwards can only have come from the stored row.
    t.a.g.LayoutTelaVenda = 0;
    proxima.Form_Load();
    EXPECT_EQ(t.a.g.LayoutTelaVenda, 12);
    EXPECT_FALSE(proxima.controle(QStringLiteral("lbEmpresa")).visivel);
    // Index 1 of the design list is Frame2. Load scales the unrounded design width, whereas F10
    // above works from the whole-number record.
    EXPECT_DOUBLE_EQ(proxima.controle(QStringLiteral("Frame2")).width, ControlesVendaDesenho()[1].width * 1.25);
}

TEST_F(LayoutFixo, SemLinhaDeConfiguracaoSoOValorCompartilhadoMuda) {
    // No row was inserted beforehand. The count of 0 below shows that storing the number does not
    // create one, while the shared value still changes.
    t.v.TelaModelo12();
    EXPECT_EQ(t.a.g.LayoutTelaVenda, 12);
    QSqlQuery q(t.a.pasta.banco());
    q.exec(QStringLiteral("SELECT COUNT(*) FROM Tb_ConVendas"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
    EXPECT_TRUE(t.janelas.chamadas.isEmpty());
}

TEST(LayoutVenda, VerificacaoDeResolucaoMultiplicaDeNovoACadaVez) {
    TelaCarregada t(1280, 1024);
    // These are the sizes after load, already fitted to the screen. Each check multiplies the
    // current values by 1.25 again, so two calls give 1.25 * 1.25 = 1.5625, where F10 would have
    // started over from the record.
    const double largura = t.c("Shape2").width;
    const double fonte = t.c("Label1").tamanhoFonte;
    const double lista = t.c("lstCupom").tamanhoFonte;
    t.v.AjustaResolucao();
    t.v.AjustaResolucao();
    ASSERT_EQ(t.a.msg.caixas.size(), 2);
    EXPECT_EQ(t.a.msg.caixas[0], (Caixa{QStringLiteral("Lumivo PDV"), QStringLiteral("A Resolução é:  1280 por  1024"),
                                       Icone::Nenhum, Botoes::Ok, 1}));
    EXPECT_DOUBLE_EQ(t.c("Shape2").width, largura * 1.5625);
    EXPECT_DOUBLE_EQ(t.c("Label1").tamanhoFonte, fonte * 1.5625);
    EXPECT_DOUBLE_EQ(t.c("lstCupom").tamanhoFonte, lista * 1.5625) << "no reset of the list's font here";
    EXPECT_DOUBLE_EQ(t.c("Shape2").tamanhoFonte, 0) << "shapes have no font";
    EXPECT_DOUBLE_EQ(t.c("tmrTempo").width, 0) << "timers have no place";

    // At the design size the factor is 1, so repeated multiplication changes nothing, yet the
    // message box still appears.
    TelaCarregada desenho;
    const auto antes = geometria(desenho.v);
    desenho.v.AjustaResolucao();
    mesmaGeometria(geometria(desenho.v), antes, "1024");
    EXPECT_EQ(desenho.a.msg.textos(), QStringList{QStringLiteral("A Resolução é:  1024 por  768")});
}

} // namespace
} // namespace lumivo::teste
