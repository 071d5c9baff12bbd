// A model-2 invoice registered on the test PostgreSQL through the invoice and item logic, step by
// step with the header, items, PRODUTOS.QD and Tb_61 rows expected after each: a new number
// validated, 100,00 at 17 and 20,00 exempt added through the item window, a discount typed before
// the items, recorded; shown again with one more item and recorded; cancelled (twice); another
// invoice recorded and deleted; and the record-61 lines of the day read back by the layout checker.
// Then the checks of both windows in their order, the button phases, the server gate, and a
// server that drops the connection midway.

#include "nfmodel2/NotaModelo2.h"
#include "NF2Teste.h"
#include "base/ConectaBancos.h"
#include "sintegra/Registro61.h"
#include "support/Fixtures.h"
#include "support/LinhasBanco.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

namespace lumivo::teste {
namespace {

struct NotaTeste {
    NotaTeste() {
        a.g.TituloSistema = QStringLiteral("Lumivo");
        a.g.ModoRede = true;
        a.g.IPServidor = QStringLiteral("127.0.0.1");
        a.g.ServidorBD = s.config();
        a.g.PathDados = a.pasta.caminho();
        a.g.TipoAliquota[3] = QStringLiteral("T");
        a.g.ValorAliquota[3] = QStringLiteral("17");
        a.g.TipoAliquota[2] = QStringLiteral("T");
        a.g.ValorAliquota[2] = QStringLiteral("12");
        QSqlQuery q(s.banco());
        EXPECT_TRUE(q.exec(QStringLiteral(
            "INSERT INTO PRODUTOS (CODIGO, DESCRICAO, PRECO, QD, UN, ST) VALUES "
            "(1, 'ARROZ 5KG', 100, 10, 'UN', '04'), (2, 'LIVRO', 20, 5, 'UN', '15'), (3, 'SEM ALIQUOTA', 9, 1, 'UN', '07')")))
            << q.lastError().text().toStdString();
    }
    QStringList tabela(const char* sql) const { return linhasSql(s.banco(), QString::fromLatin1(sql)); }
    QStringList cabecalhos() const {
        return tabela("SELECT NF, STATUS, CAST(TOTAL_NF AS TEXT), CAST(DESCONTO AS TEXT), CAST(VALOR_NF AS TEXT) "
                      "FROM Tb_NF2 ORDER BY NF");
    }
    QStringList itens() const {
        return tabela("SELECT NF, CODIGO, CAST(QD AS TEXT), CAST(Valor_Total AS TEXT), CAST(ST AS TEXT), Status, ID_Prod, "
                      "Tp_ST FROM Tb_NF2XItem ORDER BY ID");
    }
    QStringList estoque() const { return tabela("SELECT CODIGO, CAST(QD AS TEXT) FROM PRODUTOS ORDER BY CODIGO"); }
    QStringList dia61() const {
        return tabela("SELECT NF_Ini, NF_Fim, CF, CAST(Total AS TEXT), CAST(BC AS TEXT), CAST(ST AS TEXT), "
                      "CAST(Valor_ICMS AS TEXT), CAST(IFF AS TEXT) FROM Tb_61 ORDER BY Cod_61");
    }

    BancoServidor s;
    AmbienteTeste a;
};

void digitaNota(const std::function<void(QChar, bool)>& tecla, const QString& digitos) {
    bool selecionada = true;
    for (const QChar c : digitos) {
        tecla(c, selecionada);
        selecionada = false;
    }
}

void valida(NotaModelo2& n, const char* numero, const char* data = "05/03/2024", const char* uf = "SP") {
    n.Txt_NF = QString::fromLatin1(numero);
    n.Msk_Data = QString::fromLatin1(data);
    n.Cmb_UF = QString::fromLatin1(uf);
    n.Txt_Nome = QStringLiteral("CONSUMIDOR");
    n.Cmd_Grava_NF_Click();
}

// The item window: a code confirmed by "&OK", a quantity typed, "Confirma &Item".
bool item(ItemNotaModelo2& i, const char* codigo, const char* quantidade) {
    i.Txt_Cod_Vestrak_Change(QString::fromLatin1(codigo));
    i.Cmd_Confirma_Prod_Click();
    digitaNota([&](QChar c, bool s) { i.Txt_Qd_Tecla(c, s); }, QString::fromLatin1(quantidade));
    i.Txt_Qd_LostFocus();
    if (!i.ValidaDados())
        return false;
    return i.GRAVA_DADOS();
}

QString fase(const NotaModelo2& n) {
    QString f;
    for (const bool b : {n.Cmd_Grava_NF_Habilitado, n.Cmd_Produto_Habilitado, n.Cmd_Excluir_Produtos_Habilitado,
                         n.Cmd_Finalizar_Habilitado, n.Cmd_Excluir_NF_Habilitado, n.Cmd_Cancelar_Habilitado})
        f += b ? u'S' : u'-';
    return f;
}

QByteArray registro61(NotaTeste& t) {
    const QString caminho = t.a.pasta.arquivo(QStringLiteral("032024.TXT"));
    ArquivoFiscal::EscritorArquivoFiscal arq(caminho, ArquivoFiscal::Codificacao::Ascii);
    EXPECT_TRUE(arq.abrir());
    qint64 total = 0;
    QString msg;
    EXPECT_TRUE(Sintegra::GeraRegistro61(t.a.ctx, arq, QDate(2024, 3, 1), QDate(2024, 3, 31), total, msg))
        << msg.toStdString();
    EXPECT_TRUE(arq.concluir(nullptr, ArquivoFiscal::Assinatura::Nenhuma));
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

TEST(NotaModelo2, CenarioNoServidor) {
    LUMIVO_EXIGE_SERVIDOR();
    NotaTeste t;
    ASSERT_TRUE(t.s.ok()) << t.s.erro().toStdString();
    NotaModelo2 n(t.a.ctx);
    ASSERT_TRUE(n.Form_Load());
    EXPECT_EQ(fase(n), QStringLiteral("S-----"));
    int aberturas = 0;
    n.mostraItens = [&](ItemNotaModelo2& i) {
        ++aberturas;
        EXPECT_EQ(t.a.g.OrigemPesquisaProduto, 100);
        if (aberturas == 1) {
            ASSERT_TRUE(item(i, "1", "1000"));
            ASSERT_TRUE(item(i, "2", "1000"));
        } else {
            ASSERT_TRUE(item(i, "1", "500"));
        }
    };

    // 1. A new number: its header, the new-invoice phase (which can already be cancelled).
    valida(n, "123");
    EXPECT_EQ(n.NF2Existente, 0);
    EXPECT_EQ(fase(n), QStringLiteral("SSSS-S"));
    EXPECT_EQ(t.cabecalhos(), QStringList{"123|0|0.00|0.00|0.00"});

    // 2. The discount typed first, then the items: the shown value follows the discount.
    digitaNota([&](QChar c, bool s) { n.Txt_Desc_Tecla(c, s); }, QStringLiteral("1000"));
    EXPECT_EQ(n.Txt_Desc, QStringLiteral("10,00"));
    n.Cmd_Produto_Click();
    EXPECT_EQ(t.itens(), (QStringList{"123|1|1.000|100.00|17.00|0|1|04T1700", "123|2|1.000|20.00|0.00|0|2|I1"}));
    EXPECT_EQ(t.estoque(), (QStringList{"1|9.000", "2|4.000", "3|1.000"}));
    EXPECT_EQ(n.Label1, QStringLiteral("120,00"));
    EXPECT_EQ(n.Txt_Total, QStringLiteral("110,00"));
    EXPECT_TRUE(t.dia61().isEmpty());

    // 3. Recorded: the value is products minus discount, the day totals join.
    n.Cmd_Finalizar_Click();
    EXPECT_EQ(t.a.msg.textos(), QStringList{"NF gravada com sucesso !"});
    EXPECT_EQ(fase(n), QStringLiteral("S-----"));
    EXPECT_EQ(t.cabecalhos(), QStringList{"123|0|120.00|10.00|110.00"});
    EXPECT_EQ(t.dia61(), QStringList{"123|123|NAO|120.00|100.00|17.00|17.00|20.00"});

    // 4. Shown again, one more item, recorded: the new item counts in the day totals.
    valida(n, "123");
    EXPECT_EQ(n.NF2Existente, 1);
    EXPECT_EQ(fase(n), QStringLiteral("-SSSSS"));
    EXPECT_EQ(n.Label6, QStringLiteral("NORMAL"));
    EXPECT_EQ(n.Txt_Desc, QStringLiteral("10,00"));
    n.Cmd_Produto_Click();
    EXPECT_EQ(t.itens().last(), QStringLiteral("123|1|0.500|50.00|17.00|0|1|04T1700")); // ID_Prod starts again
    n.Cmd_Finalizar_Click();
    EXPECT_EQ(t.cabecalhos(), QStringList{"123|0|170.00|10.00|160.00"});
    EXPECT_EQ(t.dia61(), QStringList{"123|123|NAO|170.00|150.00|17.00|25.50|20.00"});
    EXPECT_EQ(t.estoque(), (QStringList{"1|8.500", "2|4.000", "3|1.000"}));
    QStringList linhas;
    EXPECT_EQ(confereLinhasR61(registro61(t), linhas), QString());
    EXPECT_EQ(linhas, QStringList{linhaR61("20240305", "000123", "000123", 17000, 15000, 2550, 2000, 0, "1700")});

    // 5. Cancelled: stock back once, the day totals out, rows kept with status 1; not twice.
    valida(n, "123");
    t.a.msg.caixas.clear();
    n.Cmd_Cancelar_Click(); // Yes is the default
    EXPECT_EQ(t.a.msg.caixas.at(0), (Caixa{QString(), QStringLiteral("Deseja Cancelar NF ?"), Icone::Nenhum, Botoes::SimNao, 1}));
    EXPECT_EQ(n.Label6, QStringLiteral("CANCELADA"));
    EXPECT_EQ(fase(n), QStringLiteral("--SSSS")); // a cancelled invoice takes no items
    EXPECT_EQ(t.estoque(), (QStringList{"1|10.000", "2|5.000", "3|1.000"}));
    EXPECT_EQ(t.cabecalhos(), QStringList{"123|1|170.00|10.00|160.00"});
    EXPECT_EQ(t.tabela("SELECT DISTINCT Status FROM Tb_NF2XItem"), QStringList{"1"});
    EXPECT_EQ(t.dia61(), QStringList{"123|123|NAO|0.00|0.00|0.00|0.00|0.00"});
    n.Cmd_Cancelar_Click();
    EXPECT_EQ(t.a.msg.textos().last(), QStringLiteral("NF já está CANCELADA!"));
    EXPECT_EQ(t.estoque(), (QStringList{"1|10.000", "2|5.000", "3|1.000"}));
    EXPECT_TRUE(registro61(t).isEmpty());

    // 6. Another invoice recorded, then deleted: its stock back, NF_Fim pulled back.
    n.Limpa_Pedido();
    n.mostraItens = [&](ItemNotaModelo2& i) { ASSERT_TRUE(item(i, "2", "2000")); };
    valida(n, "124");
    n.Cmd_Produto_Click();
    n.Cmd_Finalizar_Click();
    EXPECT_EQ(t.dia61(), QStringList{"123|124|NAO|40.00|0.00|0.00|0.00|40.00"});
    EXPECT_EQ(t.estoque(), (QStringList{"1|10.000", "2|3.000", "3|1.000"}));
    valida(n, "124");
    t.a.msg.caixas.clear();
    t.a.msg.responder(Resposta::Sim);
    n.Cmd_Excluir_NF_Click();
    EXPECT_EQ(t.a.msg.caixas.at(0), (Caixa{QString(), QStringLiteral("Deseja realmente Excluir a  NF ?\r\nN: 124"),
                                          Icone::Nenhum, Botoes::SimNao, 2}));
    EXPECT_EQ(fase(n), QStringLiteral("S-----"));
    EXPECT_EQ(t.cabecalhos(), QStringList{"123|1|170.00|10.00|160.00"});
    EXPECT_EQ(t.estoque(), (QStringList{"1|10.000", "2|5.000", "3|1.000"}));
    EXPECT_EQ(t.dia61(), QStringList{"123|123|NAO|0.00|0.00|0.00|0.00|0.00"});

    // 7. Deleting the cancelled invoice gives no stock back a second time.
    valida(n, "123");
    t.a.msg.responder(Resposta::Sim);
    n.Cmd_Excluir_NF_Click();
    EXPECT_TRUE(t.cabecalhos().isEmpty());
    EXPECT_TRUE(t.itens().isEmpty());
    EXPECT_EQ(t.estoque(), (QStringList{"1|10.000", "2|5.000", "3|1.000"}));
    EXPECT_TRUE(t.dia61().isEmpty());
}

TEST(NotaModelo2, ItemExcluidoEPerguntas) {
    LUMIVO_EXIGE_SERVIDOR();
    NotaTeste t;
    ASSERT_TRUE(t.s.ok()) << t.s.erro().toStdString();
    NotaModelo2 n(t.a.ctx);
    ASSERT_TRUE(n.Form_Load());
    n.mostraItens = [&](ItemNotaModelo2& i) {
        ASSERT_TRUE(item(i, "1", "1000"));
        ASSERT_TRUE(item(i, "2", "1000"));
    };
    valida(n, "300");
    n.Cmd_Produto_Click();
    n.Cmd_Finalizar_Click();
    valida(n, "300");
    ASSERT_EQ(n.itens.size(), 2u);

    // "&Excluir Produto": No is the default and keeps the item.
    t.a.msg.caixas.clear();
    n.itemAtual = 0;
    n.Cmd_Excluir_Produtos_Click();
    EXPECT_EQ(t.a.msg.caixas.at(0), (Caixa{QString(), QStringLiteral("Deseja Excluir o Produto: \r\nCódigo: 1 - ARROZ 5KG"),
                                          Icone::Nenhum, Botoes::SimNao, 2}));
    EXPECT_EQ(n.itens.size(), 2u);
    // Yes: the item goes, its stock comes back, the day totals lose its rate row.
    t.a.msg.responder(Resposta::Sim);
    n.itemAtual = 0;
    n.Cmd_Excluir_Produtos_Click();
    EXPECT_EQ(t.itens(), QStringList{"300|2|1.000|20.00|0.00|0|2|I1"});
    EXPECT_EQ(t.estoque(), (QStringList{"1|10.000", "2|4.000", "3|1.000"}));
    EXPECT_EQ(t.dia61(), QStringList{"300|300|NAO|20.00|0.00|0.00|0.00|20.00"});
    EXPECT_EQ(n.Label1, QStringLiteral("20,00"));

    // "&Excluir NF" answered No: nothing goes, the button stays off.
    n.Cmd_Excluir_NF_Click();
    EXPECT_FALSE(n.Cmd_Excluir_NF_Habilitado);
    EXPECT_EQ(t.cabecalhos().size(), 1);

    // "Deseja Cancelar NF ?" answered No: nothing happens.
    t.a.msg.responder(Resposta::Nao);
    n.Cmd_Cancelar_Click();
    EXPECT_EQ(n.Label6, QStringLiteral("NORMAL"));
    EXPECT_EQ(t.tabela("SELECT STATUS FROM Tb_NF2"), QStringList{"0"});

    // Shown with no items left: the message names the number, the recorded total stays.
    t.a.msg.responder(Resposta::Sim);
    n.itemAtual = 0;
    n.Cmd_Excluir_Produtos_Click();
    t.a.msg.caixas.clear();
    valida(n, " 300 ");
    EXPECT_EQ(t.a.msg.textos(), QStringList{"Não há Itens Cadastrado para a NF: 300"});
    EXPECT_EQ(n.Label1, QStringLiteral("120,00"));
}

TEST(NotaModelo2, ConferenciasNaOrdem) {
    LUMIVO_EXIGE_SERVIDOR();
    NotaTeste t;
    ASSERT_TRUE(t.s.ok()) << t.s.erro().toStdString();
    struct Caso {
        const char* numero;
        const char* data;
        const char* uf;
        const char* mensagem;
        const char* titulo;
        const char* foco;
    };
    const Caso casos[] = {
        {"  ", "05/03/2024", "SP", "Favor Informar Número da NF modelo 2", "ILVO PAF-ECF << CONCENTRADOR >>", "Txt_NF"},
        {"12a", "05/03/2024", "SP", "Favor Informar Número da NF modelo 2", "ILVO PAF-ECF << CONCENTRADOR >>", "Txt_NF"},
        {"10", "__/__/____", "SP", "Favor informar data NF !", "Lumivo", "Msk_Data"},
        {"10", "05/03/2__", "SP", "Favor informar data NF !", "Lumivo", "Msk_Data"},
        {"10", "31/02/2024", "", "Favor informar data NF !", "Lumivo", "Msk_Data"},
        {"10", "05/03/2024", "", "Favor informar UF !", "Lumivo", "Cmb_UF"},
    };
    NotaModelo2 n(t.a.ctx);
    ASSERT_TRUE(n.Form_Load());
    for (const Caso& c : casos) {
        t.a.msg.caixas.clear();
        n.Limpa_Pedido();
        valida(n, c.numero, c.data, c.uf);
        ASSERT_EQ(t.a.msg.caixas.size(), 1) << c.mensagem;
        EXPECT_EQ(t.a.msg.caixas[0], (Caixa{QString::fromUtf8(c.titulo), QString::fromUtf8(c.mensagem), Icone::Critico,
                                            Botoes::Ok, 1}));
        EXPECT_EQ(n.foco, QString::fromLatin1(c.foco));
        EXPECT_EQ(fase(n), QStringLiteral("S-----"));
        EXPECT_TRUE(t.cabecalhos().isEmpty());
    }
    // The empty date box takes today on leaving it; the list of states starts with GO.
    n.Msk_Data = QStringLiteral("__/__/____");
    n.Msk_Data_LostFocus();
    EXPECT_EQ(n.Msk_Data, QStringLiteral("16/12/2026"));
    EXPECT_EQ(NotaModelo2::ListaUF().size(), 27);
    EXPECT_EQ(NotaModelo2::ListaUF().first(), QStringLiteral("GO"));

    // The item window's checks, in order, and its product lookups.
    valida(n, "10");
    ItemNotaModelo2 i(t.a.ctx, n);
    i.Form_Load();
    struct CasoItem {
        std::function<void()> prepara;
        const char* mensagem;
        const char* foco;
    };
    const std::vector<CasoItem> itens{
        {[&] { i.Txt_Cod_Vestrak_Change(QStringLiteral("1")); }, "Entre com O Código do Produto\r\nOu Consulta Não Realizada",
         "Txt_Cod_Vestrak"},
        {[&] {
             i.Txt_Cod_Vestrak_Change(QStringLiteral("1"));
             i.Cmd_Confirma_Prod_Click();
             i.Txt_Cod_Vestrak_Change(QStringLiteral("2")); // edited after "&OK": the product is gone
         },
         "Entre com O Código do Produto\r\nOu Consulta Não Realizada", "Txt_Cod_Vestrak"},
        {[&] {
             i.Txt_Cod_Vestrak_Change(QStringLiteral("1"));
             i.Cmd_Confirma_Prod_Click();
             i.Txt_Val_Unit.clear();
         },
         "Entre com o Valor Unitário do Produto\r\nOu Valor Unitário Inválido", "Txt_Val_Unit"},
        {[&] {
             i.Cmd_Confirma_Prod_Click();
             i.Txt_Val_Total.clear();
         },
         "Valor Total do Produto Inválido!\r\nOu Quantidade Não Informada.", "Txt_Val_Total"},
        {[&] {
             i.Cmd_Confirma_Prod_Click();
             i.Txt_Qd = QStringLiteral(",5");
         },
         "Entre com a Quantidade Adquirida do Produto\r\nOu Quantidade Inválida", "Txt_Qd"},
        {[&] {
             i.Txt_Cod_Vestrak_Change(QStringLiteral("3")); // tax code 7: no ICMS rate programmed
             i.Cmd_Confirma_Prod_Click();
         },
         "Entre com o ICMS de Compra do Produto", "Txt_Icms"},
    };
    for (const CasoItem& c : itens) {
        c.prepara();
        t.a.msg.caixas.clear();
        EXPECT_FALSE(i.ValidaDados()) << c.mensagem;
        ASSERT_EQ(t.a.msg.caixas.size(), 1) << c.mensagem;
        EXPECT_EQ(t.a.msg.caixas[0], (Caixa{QString(), QString::fromUtf8(c.mensagem), Icone::Nenhum, Botoes::Ok, 1}));
        EXPECT_EQ(i.foco, QString::fromLatin1(c.foco));
    }
    EXPECT_TRUE(t.itens().isEmpty());

    t.a.msg.caixas.clear();
    i.Txt_Cod_Vestrak_Change(QString());
    i.Cmd_Confirma_Prod_Click();
    i.Txt_Cod_Vestrak_Change(QStringLiteral("999"));
    i.Cmd_Confirma_Prod_Click();
    EXPECT_EQ(t.a.msg.textos(), (QStringList{"Entre com o código do Produto!", "Produto não encontrado, favor realizar nova Pesquisa"}));
    EXPECT_EQ(t.a.msg.caixas[1].icone, Icone::Critico);
    EXPECT_TRUE(i.Txt_Cod_Vestrak.isEmpty());
    EXPECT_TRUE(i.Cmd_Consultar_Prod_Habilitado);

    // Quantity 1, 2, 5 -> 0,001, 0,012, 0,125; at 20,00 the item total is 2,50.
    i.Txt_Cod_Vestrak_Change(QStringLiteral("2"));
    i.Cmd_Confirma_Prod_Click();
    EXPECT_FALSE(i.Cmd_Consultar_Prod_Habilitado);
    EXPECT_EQ(i.Txt_Icms, QStringLiteral("00,00"));
    EXPECT_EQ(i.Lbl_Estoque, QStringLiteral("5,00"));
    QStringList vistos;
    bool sel = true;
    for (const QChar c : QStringLiteral("125")) {
        i.Txt_Qd_Tecla(c, sel);
        sel = false;
        vistos << i.Txt_Qd;
    }
    EXPECT_EQ(vistos, (QStringList{"0,001", "0,012", "0,125"}));
    i.Txt_Qd_LostFocus();
    EXPECT_EQ(i.Txt_Val_Total, QStringLiteral("2,50"));

    // The product search hands the chosen code back as a value and confirms it.
    i.Limpa_Dados();
    i.mostraPesquisa = [&](PesquisaProdutos&) {
        EXPECT_EQ(t.a.g.OrigemPesquisaProduto, 4);
        i.codigoEscolhido(QStringLiteral("1"));
    };
    i.Cmd_Consultar_Prod_Click();
    EXPECT_EQ(i.Lbl_Descricao, QStringLiteral("ARROZ 5KG"));
    EXPECT_EQ(i.Txt_Icms, QStringLiteral("17,00"));
}

TEST(NotaModelo2, SemServidorNaoAbre) {
    AmbienteTeste a;
    a.g.TituloSistema = QStringLiteral("Lumivo");
    NotaModelo2 sozinho(a.ctx);
    EXPECT_FALSE(sozinho.Form_Load()); // stand-alone
    a.g.ModoRede = true;
    a.g.IPServidor = QStringLiteral("127.0.0.1");
    a.g.ServidorBD.host = QStringLiteral("127.0.0.1");
    a.g.ServidorBD.porta = 1; // nothing listens there
    a.g.ServidorBD.banco = QStringLiteral("nada");
    a.g.ServidorBD.usuario = QStringLiteral("ninguem");
    a.g.ServidorBD.timeoutSegundos = 1;
    NotaModelo2 silencioso(a.ctx);
    EXPECT_FALSE(silencioso.Form_Load());
    EXPECT_EQ(a.msg.caixas.size(), 2);
    for (const Caixa& c : a.msg.caixas)
        EXPECT_EQ(c, (Caixa{QStringLiteral("Lumivo"), QStringLiteral("PDV sem comunicação com o Banco de Dados!"),
                            Icone::Critico, Botoes::Ok, 1}));
}

TEST(NotaModelo2, ServidorCaiNoMeioEDesfaz) {
    LUMIVO_EXIGE_SERVIDOR();
    NotaTeste t;
    ASSERT_TRUE(t.s.ok()) << t.s.erro().toStdString();
    NotaModelo2 n(t.a.ctx);
    ASSERT_TRUE(n.Form_Load());
    n.mostraItens = [&](ItemNotaModelo2& i) { ASSERT_TRUE(item(i, "1", "1000")); };
    valida(n, "400");
    n.Cmd_Produto_Click();
    const QStringList cab = t.cabecalhos();
    const QStringList est = t.estoque();

    // The server drops the program's connection: the recording fails whole, says so, and the
    // window stays on the invoice; the next try goes through on a new connection.
    encerraSessoesServidor(t.s.config());
    t.a.msg.caixas.clear();
    n.Cmd_Finalizar_Click();
    ASSERT_EQ(t.a.msg.caixas.size(), 1);
    EXPECT_EQ(t.a.msg.caixas[0].titulo, QStringLiteral("ERRO"));
    EXPECT_TRUE(t.a.msg.caixas[0].texto.contains(QStringLiteral("Frm_NF2.Cmd_Finalizar_Click")))
        << t.a.msg.caixas[0].texto.toStdString();
    EXPECT_EQ(t.cabecalhos(), cab);
    EXPECT_EQ(t.estoque(), est);
    EXPECT_TRUE(t.dia61().isEmpty());
    EXPECT_EQ(fase(n), QStringLiteral("SSSS-S"));
    n.Cmd_Finalizar_Click();
    EXPECT_EQ(t.a.msg.textos().last(), QStringLiteral("NF gravada com sucesso !"));
    EXPECT_EQ(t.cabecalhos(), QStringList{"400|0|100.00|0.00|100.00"});

    // The database refuses a step (a trigger standing for any refusal): nothing of it stays.
    valida(n, "400");
    ASSERT_TRUE(QSqlQuery(t.s.banco()).exec(QStringLiteral(
        "CREATE FUNCTION recusa() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'recusado'; END $$ LANGUAGE plpgsql; "
        "CREATE TRIGGER recusa BEFORE DELETE ON Tb_NF2 FOR EACH ROW EXECUTE FUNCTION recusa()")));
    t.a.msg.responder(Resposta::Sim);
    n.Cmd_Excluir_NF_Click();
    EXPECT_EQ(t.a.msg.caixas.last().titulo, QStringLiteral("ERRO"));
    EXPECT_EQ(t.cabecalhos(), QStringList{"400|0|100.00|0.00|100.00"});
    EXPECT_EQ(t.itens().size(), 1);
    EXPECT_EQ(t.estoque(), (QStringList{"1|9.000", "2|5.000", "3|1.000"}));
    EXPECT_EQ(t.dia61(), QStringList{"400|400|NAO|100.00|100.00|17.00|17.00|0.00"});
}

} // namespace
} // namespace lumivo::teste
