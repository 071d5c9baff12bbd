// The period files of a till's days sold from the sale screen's keys and closed by the Z (Yanco,
// Bematech): the period dialog with its real staging writes them, and the layout checkers read
// them.
#include "cotep/ArquivoCotep.h"

#include "base/Emitente.h"
#include "cotep/VerificaEfd.h"
#include "device/Comandos_Impressora.h"
#include "fiscalmenu/ChaveEadTeste.h"
#include "nfmodel2/NotaModelo2.h"
#include "products/RepositorioProdutos.h"
#include "sale/AjusteVenda.h"
#include "sale/TerminalVenda.h"
#include "sintegra/VendasPeriodoDialogo.h"
#include "sintegra/VerificaSintegra.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <map>
#include <string>
#include <vector>

namespace {
// Helper names of this file only: the test build may compile several test files in one unit.
namespace caixa_periodo {

using namespace lumivo;
using namespace lumivo::teste;
namespace CI = lumivo::Comandos_Impressora;

// A till with the shop's records: the company and the device as its installer leaves them,
// the accountant as Frm_Contador stores it, the EAD key, and a product under tax substitution sold by
// the kilo (sale CFOP 5405) beside the till's taxed products (5102).
struct CaixaPeriodo {
    explicit CaixaPeriodo(const char* tecnologia = "YANCO", std::unique_ptr<Dispositivo> d = yanco())
        : t(tecnologia, std::move(d)) {
        EstadoGlobal& g = t.a.g;
        const auto& k = ead::chave();
        g.ChavePublicaEAD = k.modulo;
        EXPECT_TRUE(t.a.cofre->gravar(QStringLiteral("ChavePrivadaEAD"), k.expoente));
        g.NumeroLaudo = QStringLiteral("LAU1234");
        g.DesenvolvedorResponsavel = QStringLiteral("Lumivo Sistemas");
        g.PermissaoCancelamento = 1;
        g.NomeFantasia = QStringLiteral("CABECALHO DO CUPOM");
        const QSqlDatabase db = t.a.pasta.banco();
        executaSql(db, QStringLiteral("UPDATE Tb_Usuario SET CNPJ = '11222333000181', RS = 'MERCADINHO DEMONSTRACAO LTDA', "
                                      "Nome_Fantasia = 'MERCADINHO DA PRACA', End_Sint = 'RUA DAS FLORES', N_Sint = '100', "
                                      "Bairro = 'CENTRO', Cod_Mun = '3550308', Cidade = 'SAO PAULO', Cod_UF = '35', UF = 'SP', "
                                      "CEP = '01001000', Fone = '1133334444', IE = '111111111119'"));
        // Read as the console's start reads it.
        EXPECT_FALSE(Funcoes_Genericas::LeEmitente(t.a.ctx).has_value());
        // The device row as the installer registers it.
        executaSql(db, QStringLiteral("INSERT INTO Tb_ECF (CodNacECF, Marca, PORTACOM, Modelo, Serie_IF, CX, LJ, "
                                      "MF_Adicional, Tp_ECF, Usuario, CNPJ, nCOO, nNFCe) VALUES ('123456', ?, 1, "
                                      "?, ?, '001', '0001', '', 'ECF-IF', '01', '11222333000181', 0, 0)"),
                   {QString::fromLatin1(tecnologia), QString::fromLatin1(tecnologia), g.NumeroSerieECF.trimmed()});
        executaSql(db, QStringLiteral("INSERT INTO Tb_Contador (NOME, CPF, CRC, ENDERECO, NUMERO, BAIRRO, CEP, FONE, FAX, "
                                      "EMAIL) VALUES ('JOSE CONTADOR', '12345678909', 'SP123456', 'AV PAULISTA', '1000', "
                                      "'BELA VISTA', '01310100', '1132323232', '1132323233', 'jose@contab.com.br')"));
        produtoVenda(db, kRefrigerante, QStringLiteral("REFRIGERANTE"), QStringLiteral("14"),
                     {{QStringLiteral("CFOP_ECF"), QStringLiteral("5405")},
                      {QStringLiteral("Situacao_Tributaria"), QStringLiteral("F1")},
                      {QStringLiteral("ABREVIACAO"), QStringLiteral("REFRIGERANTE")},
                      {QStringLiteral("UN"), QStringLiteral("KG")},
                      {QStringLiteral("PRECO"), 2.0}});
        EXPECT_TRUE(t.a.form2.BD.abrir(QStringLiteral("SELECT * FROM PRODUTOS ORDER BY CODIGO")));
        PAF::definirVendasPeriodoAtoCotepe([this](Contexto& ctx, const QDate& inicio, const QDate& fim,
                                                  const std::optional<ArquivoFiscal::ResultadoOrigem>& origem) {
            PAF::EtapasCotep e;
            e.origem = origem;
            e.ConectaBancos = [](Contexto&) {};
            cotep = PAF::Vendas_Periodo_Ato_Cotepe_09_08(ctx, inicio, fim, e);
        });
    }
    ~CaixaPeriodo() { PAF::definirVendasPeriodoAtoCotepe({}); }

    // The Yanco printer's receipt counter set, as if that many documents had been printed, and
    // its clock at the program's.
    void contadorCoo(qint64 coo) {
        auto& sim = static_cast<SerialVenda<pares::SimuladorYanco>&>(*t.disp).sim();
        const auto trava = sim.travar();
        t.a.relogio.definir(QDateTime(QDate(2026, 12, 16), QTime(10, 0)));
        QFile ini(sim.nucleo().arquivoConfiguracao());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("[Relogio]\nFixo=2026-12-16T10:00:00\n");
        ini.close();
        QFile f(sim.nucleo().arquivoMemoria());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QJsonObject raiz = QJsonDocument::fromJson(f.readAll()).object();
        f.close();
        QJsonObject contadores = raiz[QStringLiteral("contadores")].toObject();
        contadores[QStringLiteral("coo")] = coo;
        raiz[QStringLiteral("contadores")] = contadores;
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QJsonDocument(raiz).toJson());
        f.close();
        sim.nucleo().recarregar();
    }
    // One receipt of one item, paid in cash; answers its COO.
    qint64 venda(int produto, const QString& quantidade = QStringLiteral("1")) {
        vende(t, produto, quantidade);
        t.paga(t.a.g.TeclaF1, QStringLiteral("5000"));
        EXPECT_EQ(t.a.g.QuantidadeItens, 0) << t.a.msg.textos().join(" | ").toStdString();
        return t.linhas("SELECT COO FROM Tb_Cupom ORDER BY Cod_Cupom DESC").value(0).value(QStringLiteral("COO")).toLongLong();
    }
    // A day of two receipts (a taxed product and the substitution one), closed by the Z.
    void dia() {
        Contexto& ctx = t.a.ctx;
        ASSERT_EQ(CI::InicioDia(ctx, QStringLiteral("SUPERVISOR").leftJustified(13, u' ')), "OK");
        ASSERT_TRUE(t.a.form2.BD.abrir(QStringLiteral("SELECT * FROM PRODUTOS ORDER BY CODIGO")));
        (void)venda(7001);
        (void)venda(kRefrigerante, QStringLiteral("2"));
        ASSERT_EQ(CI::ReducaoZ(ctx, QStringLiteral("Processando Redução Z")), "OK");
    }
    // The file a run wrote, its EAD line left out.
    static QByteArray semEad(const PAF::ResultadoVendasPeriodo& r) {
        QFile f(r.caminho);
        const QByteArray a = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        const qsizetype i = a.lastIndexOf("\r\nEAD");
        return i < 0 ? a : a.left(i + 2);
    }
    // The period dialog's "&OK" with the layout chosen, the real staging and writers.
    void periodo(Frm_VendaPeriodoLogica::Layout layout) {
        Frm_VendaPeriodoLogica::Etapas e;
        e.vendas.ConectaBancos = [](Contexto&) {};
        Frm_VendaPeriodoLogica l(t.a.ctx, e);
        l.layout = layout;
        t.a.msg.caixas.clear();
        EXPECT_TRUE(l.valida_dados(QStringLiteral("01122026"), QStringLiteral("31122026")));
        convenio = l.ultimoResultado();
    }

    static constexpr int kRefrigerante = 7100;
    TerminalVenda t;
    PAF::ResultadoVendasPeriodo cotep, convenio;
};

QString seis(qint64 coo) { return QStringLiteral("%1").arg(coo, 6, 10, QLatin1Char('0')); }

// A day whose receipt counter comes round (9998 to 0001): every receipt of its reduction is in
// block C, the cancelled one as COD_SIT 02 with its number alone; each item carries its product's
// sale CFOP (the substitution item 5405 with CST 060) and the unit 0190 declares, also after the
// product's unit changed; 0005 names the company record's trade name.
TEST(CaixaPeriodo, DiaQueVoltaOContadorNoArquivoCotep) {
    CaixaPeriodo c;
    ASSERT_TRUE(c.t.ok);
    Contexto& ctx = c.t.a.ctx;
    c.contadorCoo(9996);
    ASSERT_EQ(CI::InicioDia(ctx, QStringLiteral("SUPERVISOR").leftJustified(13, u' ')), "OK");
    ASSERT_TRUE(c.t.a.form2.BD.abrir(QStringLiteral("SELECT * FROM PRODUTOS ORDER BY CODIGO")));
    QList<qint64> validos;
    validos << c.venda(7001);
    validos << c.venda(CaixaPeriodo::kRefrigerante, QStringLiteral("2"));
    const qint64 cancelado = c.venda(7002);
    tecla(c.t, 'U');
    validos << c.venda(7003);
    ASSERT_LT(validos.last(), validos.first()) << "the counter came round during the day";
    ASSERT_EQ(CI::ReducaoZ(ctx, QStringLiteral("Processando Redução Z")), "OK");
    // Sold by the kilo, registered by the unit afterwards.
    executaSql(c.t.a.pasta.banco(), QStringLiteral("UPDATE PRODUTOS SET UN = 'UN' WHERE CODIGO = ?"),
               {CaixaPeriodo::kRefrigerante});

    c.periodo(Frm_VendaPeriodoLogica::Layout::AtoCotepe09_08);
    ASSERT_TRUE(c.cotep.gerado) << c.t.a.msg.textos().join(u'|').toStdString();
    QFile f(c.cotep.caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto efd = efd::verificaEfd(f.readAll());
    EXPECT_TRUE(efd.ok()) << efd.relatorio();

    EXPECT_EQ(efd.doTipo(QStringLiteral("0005")).at(0).at(1), QStringLiteral("MERCADINHO DA PRACA"));
    QStringList cupons;
    for (const QStringList& l : efd.doTipo(QStringLiteral("C460")))
        cupons << l.mid(2).join(u'|').section(u'|', 0, 2);
    QStringList esperados;
    for (const qint64 coo : validos)
        esperados << QStringLiteral("00|%1|16122026").arg(seis(coo));
    esperados.insert(2, QStringLiteral("02|%1|").arg(seis(cancelado)));
    EXPECT_EQ(cupons, esperados);
    EXPECT_TRUE(efd.doTipo(QStringLiteral("C460")).at(2).mid(4).join(QString()).isEmpty())
        << "a cancelled receipt gives its number alone";
    QStringList itens;
    for (const QStringList& l : efd.doTipo(QStringLiteral("C470")))
        itens << QStringList{l.at(1).right(4), l.at(4), l.at(6), l.at(7)}.join(u'|');
    EXPECT_EQ(itens, (QStringList{QStringLiteral("7001|UN|000|5102"), QStringLiteral("7100|UN|060|5405"),
                                  QStringLiteral("7003|UN|000|5102")}));
}

// A stand-alone till with a server: its Z moves the day up and out of the local file, and its
// model-2 invoice was recorded on the server. The staging reads where the files read: the period
// file of sales alone is made with a 75 for every code, and the COTEP file declares the invoice's
// item in block 0; once that product is deleted both files refuse alike.
TEST(CaixaPeriodo, TerminalIsoladoComServidorEstagiaDoServidor) {
    LUMIVO_EXIGE_SERVIDOR();
    BancoServidor servidor;
    ASSERT_TRUE(servidor.ok()) << servidor.erro().toStdString();
    CaixaPeriodo c;
    ASSERT_TRUE(c.t.ok);
    EstadoGlobal& g = c.t.a.g;
    g.IPServidor = QStringLiteral("127.0.0.1");
    g.ServidorBD = servidor.config();
    g.PathDados = c.t.a.pasta.caminho();
    c.contadorCoo(100);
    c.dia();
    ASSERT_EQ(contaLinhas(servidor.banco(), QStringLiteral("Tb_Z")), 1);
    ASSERT_EQ(contaLinhas(c.t.a.pasta.banco(), QStringLiteral("Tb_60D")), 0) << "the day left the local file";

    c.periodo(Frm_VendaPeriodoLogica::Layout::Convenio57_95);
    ASSERT_TRUE(c.convenio.gerado) << c.t.a.msg.textos().join(u'|').toStdString();
    const QByteArray convenio = CaixaPeriodo::semEad(c.convenio);
    EXPECT_EQ(sintegra::conferirSintegra(convenio), "");
    EXPECT_EQ(convenio.count("\r\n75"), 2);

    // The invoice window records on the server, in network mode.
    produtoVenda(servidor.banco(), 7005, QStringLiteral("PRODUTO 7005"), QStringLiteral("01"),
                 {{QStringLiteral("UN"), QStringLiteral("UN")}});
    g.ModoRede = true;
    {
        NotaModelo2 n(c.t.a.ctx);
        ASSERT_TRUE(n.Form_Load()) << c.t.a.msg.textos().join(u'|').toStdString();
        n.mostraItens = [](ItemNotaModelo2& i) {
            i.Txt_Cod_Vestrak_Change(QStringLiteral("7005"));
            i.Cmd_Confirma_Prod_Click();
            bool primeira = true;
            for (const QChar ch : QStringLiteral("1000")) {
                i.Txt_Qd_Tecla(ch, primeira);
                primeira = false;
            }
            i.Txt_Qd_LostFocus();
            ASSERT_TRUE(i.ValidaDados());
            ASSERT_TRUE(i.GRAVA_DADOS());
        };
        n.Txt_NF = QStringLiteral("321");
        n.Msk_Data = QStringLiteral("16/12/2026");
        n.Cmb_UF = QStringLiteral("SP");
        n.Txt_Nome = QStringLiteral("CONSUMIDOR");
        c.t.a.msg.caixas.clear();
        n.Cmd_Grava_NF_Click();
        n.Cmd_Produto_Click();
        n.Cmd_Finalizar_Click();
        ASSERT_EQ(c.t.a.msg.textos().value(0), QStringLiteral("NF gravada com sucesso !"));
    }
    g.ModoRede = false;

    c.periodo(Frm_VendaPeriodoLogica::Layout::AtoCotepe09_08);
    ASSERT_TRUE(c.cotep.gerado) << c.t.a.msg.textos().join(u'|').toStdString();
    const auto efd = efd::verificaEfd(CaixaPeriodo::semEad(c.cotep));
    EXPECT_TRUE(efd.ok()) << efd.relatorio();
    ASSERT_EQ(efd.doTipo(QStringLiteral("C370")).size(), 1u);
    EXPECT_EQ(efd.doTipo(QStringLiteral("C370")).at(0).at(2), QStringLiteral("00000000007005"));
    EXPECT_EQ(efd.doTipo(QStringLiteral("C470")).size(), 2u);
    EXPECT_EQ(c.t.a.msg.textos(), QStringList{QStringLiteral("Arquivo Gerado com Sucesso !\r\n") +
                                              QDir::toNativeSeparators(c.cotep.caminho)});

    // The invoice's product deleted afterwards: neither file can declare it, so neither is made.
    ASSERT_TRUE(Produtos::ExcluiProduto(c.t.a.pasta.banco(), 7005));
    c.periodo(Frm_VendaPeriodoLogica::Layout::AtoCotepe09_08);
    EXPECT_FALSE(c.cotep.gerado);
    EXPECT_EQ(c.t.a.msg.textos(), QStringList{QStringLiteral("Registro 0200: produto 7005 do movimento do período não "
                                                             "está cadastrado. Arquivo não gerado.")});
    c.periodo(Frm_VendaPeriodoLogica::Layout::Convenio57_95);
    EXPECT_FALSE(c.convenio.gerado);
    EXPECT_EQ(c.t.a.msg.textos(),
              QStringList{QStringLiteral("ERRO ao gerar Registro Vendas por Período !\r\nCadastro de Produtos")});
    Banco::fecharTodas();
}

// The same till with its server silent, at the Z and at the files: each period file is made from
// the local rows and says so, under its success and on the status line and in the log.
TEST(CaixaPeriodo, ServidorMudoCadaArquivoDizQueNaoOLeu) {
    CaixaPeriodo c;
    ASSERT_TRUE(c.t.ok);
    EstadoGlobal& g = c.t.a.g;
    g.IPServidor = QStringLiteral("127.0.0.1");
    g.ServidorBD = ServidorConfig{QStringLiteral("127.0.0.1"), 1, QStringLiteral("lumivo"), QStringLiteral("lumivo"),
                                  QString(), 1, QStringLiteral("disable")};
    c.contadorCoo(100);
    c.dia();
    const QString aviso = QStringLiteral("Servidor não lido: Vendas do Período gerado com os registros locais");
    for (const auto layout : {Frm_VendaPeriodoLogica::Layout::Convenio57_95, Frm_VendaPeriodoLogica::Layout::AtoCotepe09_08}) {
        c.t.a.status.historico.clear();
        c.periodo(layout);
        const PAF::ResultadoVendasPeriodo& r =
            layout == Frm_VendaPeriodoLogica::Layout::Convenio57_95 ? c.convenio : c.cotep;
        ASSERT_TRUE(r.gerado) << c.t.a.msg.textos().join(u'|').toStdString();
        EXPECT_EQ(c.t.a.msg.textos(), QStringList{QStringLiteral("Arquivo Gerado com Sucesso !\r\n") +
                                                  QDir::toNativeSeparators(r.caminho) + QStringLiteral("\r\n") + aviso});
        EXPECT_TRUE(c.t.a.status.historico.contains(aviso)) << c.t.a.status.historico.join(u'|').toStdString();
        if (layout == Frm_VendaPeriodoLogica::Layout::Convenio57_95)
            EXPECT_EQ(sintegra::conferirSintegra(CaixaPeriodo::semEad(r)), "");
        else
            EXPECT_TRUE(efd::verificaEfd(CaixaPeriodo::semEad(r)).ok());
    }
}

// A Bematech till's day, its totals captured by the Z: each C490 gives a (CST, rate) total of the
// reduction under the CFOP its items carry, the same totals C420 gives, and a cancelled receipt
// gives its number alone.
TEST(CaixaPeriodo, TotaisDaReducaoComOCfopDosItens) {
    CaixaPeriodo c("BEMATECH", bematech(QStringLiteral("[Relogio]\nFixo=2026-12-16T10:00:00\n")));
    ASSERT_TRUE(c.t.ok);
    Contexto& ctx = c.t.a.ctx;
    c.t.a.relogio.definir(QDateTime(QDate(2026, 12, 16), QTime(10, 0)));
    ASSERT_EQ(CI::InicioDia(ctx, QStringLiteral("SUPERVISOR")), "OK");
    ASSERT_TRUE(c.t.a.form2.BD.abrir(QStringLiteral("SELECT * FROM PRODUTOS ORDER BY CODIGO")));
    (void)c.venda(7001);
    (void)c.venda(CaixaPeriodo::kRefrigerante, QStringLiteral("3"));
    // A receipt cancelled in progress ("Cancela Venda Atual ?", Yes).
    vende(c.t, 7002);
    tecla(c.t, 'C');
    const QList<QVariantMap> cupom = c.t.linhas("SELECT COO, Status FROM Tb_Cupom ORDER BY Cod_Cupom DESC");
    ASSERT_EQ(cupom.value(0).value(QStringLiteral("STATUS")).toInt(), 1) << c.t.a.msg.textos().join(u'|').toStdString();
    const qint64 cancelado = cupom.value(0).value(QStringLiteral("COO")).toLongLong();
    c.t.tela.LimpaTela();
    c.t.tela.IniciaCupomTela();
    (void)c.venda(7003);
    ASSERT_EQ(CI::ReducaoZ(ctx), "OK");

    c.periodo(Frm_VendaPeriodoLogica::Layout::AtoCotepe09_08);
    ASSERT_TRUE(c.cotep.gerado) << c.t.a.msg.textos().join(u'|').toStdString();
    const auto efd = efd::verificaEfd(CaixaPeriodo::semEad(c.cotep));
    EXPECT_TRUE(efd.ok()) << efd.relatorio();
    QStringList analiticos;
    for (const QStringList& l : efd.doTipo(QStringLiteral("C490")))
        analiticos << l.mid(1, 4).join(u'|');
    EXPECT_EQ(analiticos, (QStringList{QStringLiteral("000|5102|18,00|2,00"), QStringLiteral("060|5405|0,00|6,00")}));
    QStringList cancelados;
    for (const QStringList& l : efd.doTipo(QStringLiteral("C460")))
        if (l.at(2) == QLatin1String("02"))
            cancelados << l.mid(1).join(u'|');
    EXPECT_EQ(cancelados, QStringList{QStringLiteral("2D|02|%1||||||").arg(seis(cancelado))});
}

// A receipt with a discount on its subtotal and one with an increase, sold from the keys: C460
// gives each the amount paid, net of the discount and with the increase, beside its items' values.
TEST(CaixaPeriodo, CupomComAjusteNoSubtotalPeloValorPago) {
    CaixaPeriodo c("BEMATECH", bematech(QStringLiteral("[Relogio]\nFixo=2026-12-16T10:00:00\n")));
    ASSERT_TRUE(c.t.ok);
    Contexto& ctx = c.t.a.ctx;
    EstadoGlobal& g = c.t.a.g;
    c.t.a.relogio.definir(QDateTime(QDate(2026, 12, 16), QTime(10, 0)));
    ASSERT_EQ(CI::InicioDia(ctx, QStringLiteral("SUPERVISOR")), "OK");
    ASSERT_TRUE(c.t.a.form2.BD.abrir(QStringLiteral("SELECT * FROM PRODUTOS ORDER BY CODIGO")));
    // The adjustment's dialog typed as a cashier does: the amount in cents, OK.
    QString figura;
    const auto ajuste = [&](TipoAjuste tipo) {
        AjusteLogica l(ctx, c.t.tela, tipo);
        l.Form_Load();
        for (QChar k : figura)
            (void)l.txtFigura_KeyPress(k, false);
        l.Command1_Click();
        EXPECT_TRUE(l.fechado()) << c.t.a.msg.textos().join(u'|').toStdString();
    };
    c.t.teclas.janelas.frmDescontoSubTotal = [&] { ajuste(TipoAjuste::DescontoSubTotal); };
    c.t.teclas.janelas.frmAcrescimoSubTotal = [&] { ajuste(TipoAjuste::AcrescimoSubTotal); };
    // 1,00 of a taxed product and 6,00 of the substitution one, the subtotal adjusted; its COO.
    const auto vendaAjustada = [&](int tecla, const QString& centavos) {
        vende(c.t, 7001);
        vende(c.t, CaixaPeriodo::kRefrigerante, QStringLiteral("3"));
        figura = centavos;
        c.t.teclas.Form_KeyDown(tecla, 0);
        c.t.paga(g.TeclaF1, QStringLiteral("5000"));
        EXPECT_EQ(g.QuantidadeItens, 0) << c.t.a.msg.textos().join(u'|').toStdString();
        return seis(c.t.linhas("SELECT COO FROM Tb_Cupom ORDER BY Cod_Cupom DESC")
                        .value(0)
                        .value(QStringLiteral("COO"))
                        .toLongLong())
            .toStdString();
    };
    const std::string desconto = vendaAjustada(g.TeclaMenos, QStringLiteral("150"));
    const std::string acrescimo = vendaAjustada(g.TeclaMais, QStringLiteral("40"));
    const std::string simples = seis(c.venda(7003)).toStdString();
    ASSERT_EQ(CI::ReducaoZ(ctx), "OK");

    c.periodo(Frm_VendaPeriodoLogica::Layout::AtoCotepe09_08);
    ASSERT_TRUE(c.cotep.gerado) << c.t.a.msg.textos().join(u'|').toStdString();
    const auto efd = efd::verificaEfd(CaixaPeriodo::semEad(c.cotep));
    EXPECT_TRUE(efd.ok()) << efd.relatorio();
    std::map<std::string, std::string> documentos;
    std::map<std::string, std::vector<std::string>> itens;
    std::string atual;
    for (int i = 0; i < efd.linhas.size(); ++i) {
        const QStringList l = efd.campos(i);
        if (l.at(0) == QLatin1String("C460")) {
            atual = l.at(3).toStdString();
            documentos[atual] = l.at(5).toStdString();
        } else if (l.at(0) == QLatin1String("C470")) {
            itens[atual].push_back(l.at(5).toStdString());
        }
    }
    EXPECT_EQ(documentos, (std::map<std::string, std::string>{
                              {desconto, "5,50"}, {acrescimo, "7,40"}, {simples, "1,00"}}));
    const std::vector<std::string> vendidos{"1,00", "6,00"};
    EXPECT_EQ(itens[desconto], vendidos);
    EXPECT_EQ(itens[acrescimo], vendidos);
}

} // namespace caixa_periodo
} // namespace
