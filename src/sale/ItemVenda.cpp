#include "sale/ItemVenda.h"

#include "base/ConectaBancos.h"
#include "base/Contexto.h"
#include "base/ErroConfiguracao.h"
#include "base/Mensagens.h"
#include "base/NumeroBrasil.h"
#include "base/Utilidades.h"
#include "device/Comandos_Impressora.h"
#include "fiscalops/OperacoesFiscais.h"
#include "sale/CaixasVenda.h"
#include "sale/ValorPosto.h"
#include "sale/VendaItem.h"
#include "sale/Vendedor.h"
#include "salerecord/GravacaoVenda.h"

#include <QElapsedTimer>
#include <QThread>

namespace lumivo {

namespace {

const QString CaixaCodigo = QStringLiteral("txtCodigo");
const QString CaixaQuantidade = QStringLiteral("txtQuantidade");

// A whole number written as digits only (blanks around allowed); nothing otherwise.
std::optional<qint64> inteiro(const QString& texto) { return digitosInteiro(texto.trimmed()); }

// a / b brought to `casas` decimals of the result, halves away from zero (b > 0).
qint64 divide(qint64 a, qint64 b, int casas) {
    __int128 n = a;
    for (int i = 0; i < casas; ++i)
        n *= 10;
    const __int128 q = (2 * (n < 0 ? -n : n) + b) / (2 * b);
    return static_cast<qint64>(n < 0 ? -q : q);
}

} // namespace

ItemVenda::ItemVenda(Contexto& ctx, VendaItem& tela) : m_ctx(ctx), m_tela(tela) {
    VendeItem = [](Contexto& c, const QString& codigo, const QString& descricao, const QString& quantidade,
                   const QString& preco, const QString& total, const QString& st, const QString& flag) {
        return Comandos_Impressora::VendeItem(c, codigo, descricao, quantidade, preco, total, st, flag);
    };
}

void ItemVenda::caixaSimples(const QString& texto) {
    m_ctx.msg->mostrar({m_ctx.g->TituloSistema, texto, Icone::Nenhum, Botoes::Ok, 1});
}

void ItemVenda::caixaCritica(const QString& texto) { m_ctx.msg->erro(texto, m_ctx.g->TituloSistema); }

void ItemVenda::liberaCodigo() {
    m_tela.definirHabilitado(CaixaCodigo, true);
    if (m_tela.focar && m_tela.visivel())
        m_tela.focar(CaixaCodigo);
}

void ItemVenda::FinalComum() {
    m_tela.AguardeOff();
    liberaCodigo();
}

// ---- Enter ----

bool ItemVenda::TeclaEnter() {
    EstadoGlobal& g = *m_ctx.g;
    if (g.EntradaBloqueada) {
        FinalComum();
        return true;
    }
    if (m_tela.aguardeVisivel())
        return true; // a key pressed while the banner shows is lost

    g.EstoqueJaMovimentado = 0;
    QString codigo = m_tela.texto(CaixaCodigo);
    if (codigo.trimmed().isEmpty())
        return true;
    m_tela.AguardeOn();
    m_tela.definirHabilitado(CaixaCodigo, false);

    if (codigo.contains(u'.') || codigo.contains(u',')) {
        caixaSimples(QStringLiteral("Código do produto inválido"));
        liberaCodigo();
        m_tela.AguardeOff();
        return true;
    }

    if (!MostraProduto(codigo)) {
        if (g.VendedorObrigatorio == 1 && g.VendedorSelecionado == 0) {
            caixaCritica(QStringLiteral("Favor Selecionar Vendedor!"));
            m_tela.AguardeOff();
            return true;
        }
        m_tela.definirHabilitado(CaixaCodigo, true);
        m_tela.AguardeOff();
        m_tela.definirTexto(CaixaQuantidade, QStringLiteral("1,000"));
        liberaCodigo();
        return true;
    }

    if (g.VerificaEstoqueVenda == 1 && !VerificaEstoqueProduto()) {
        m_tela.definirHabilitado(CaixaCodigo, true);
        m_tela.AguardeOff();
        m_tela.definirTexto(CaixaQuantidade, QStringLiteral("1,000"));
        liberaCodigo();
        return true;
    }

    m_tela.AguardeOn();
    if (RegistraItem() == QLatin1String("OK")) {
        m_tela.definirTexto(CaixaCodigo, QString());
        m_tela.definirTexto(QStringLiteral("txtDescricao"), QString());
        m_tela.definirTexto(QStringLiteral("Txt_UN"), QString());
        m_tela.definirTexto(CaixaQuantidade, QStringLiteral("1,000"));
        m_tela.definirTexto(QStringLiteral("txtPrUnitario"), QStringLiteral("0,00"));
        liberaCodigo();
        m_tela.AguardeOff();
        FinalComum();
        return true;
    }

    m_tela.AguardeOff();
    m_tela.definirHabilitado(CaixaCodigo, true);
    // A quantity is typed for one item: a refused item does not pass it on to the next.
    m_tela.definirTexto(CaixaQuantidade, QStringLiteral("1,000"));
    if (g.VendaLiberada == 1) {
        liberaCodigo();
        return true;
    }
    // Sales are blocked: the screen goes and the console says why.
    Funcoes_Genericas::MostraMensagem(m_ctx, QStringLiteral("SISTEMA BLOQUEADO"));
    m_tela.Form_Unload();
    Funcoes_Genericas::MostraMensagem(m_ctx, QStringLiteral("SISTEMA BLOQUEADO"));
    return true;
}

// ---- lookup ----

bool ItemVenda::MostraProduto(QString& codigo) {
    EstadoGlobal& g = *m_ctx.g;
    g.RotinaAtual = QStringLiteral("MostraProduto()");

    // The salesperson is settled once per receipt, before it starts on the device.
    const bool cupomComecado = g.CupomIniciado != 0 || g.CupomAberto;
    if (g.VendedorObrigatorio == 1 && !cupomComecado) {
        if (g.ControleAcesso == 1 && g.FuncaoUsuario == QLatin1String("VENDEDOR")) {
            g.VendedorCupom = g.NomeUsuario;
            g.VendedorSelecionado = 1;
        } else {
            g.VendedorCupom.clear();
            g.VendedorSelecionado = 0;
            Vendedor janela(m_ctx);
            if (janelas.Frm_Vendedor)
                janelas.Frm_Vendedor(janela);
            else
                janela.Cmd_Sair_Click();
        }
        if (g.VendedorSelecionado == 0)
            return false;
    }

    if (!m_ctx.form2)
        return false;
    CursoresForm2& f = *m_ctx.form2;
    Cursor& lista = f.BD;

    bool etiqueta = false;
    qint64 valorEtiqueta = 0; // hundredths
    if (codigo.size() >= 13 && codigo.at(0) == u'2') {
        int l = 4, v = 7;
        if (!g.ConfigBalanca.isEmpty()) {
            const QString c = g.ConfigBalanca;
            if (c.size() < 2 || !c.at(0).isDigit() || !c.at(1).isDigit()) {
                caixaCritica(QStringLiteral("Configuração da Balança Invalida!, Favor Corrigir..."));
                return false;
            }
            l = c.at(0).digitValue();
            v = c.at(1).digitValue();
        }
        etiqueta = true;
        valorEtiqueta = inteiro(codigo.mid(l + 1, v)).value_or(0);
        codigo = codigo.mid(1, l);
        const auto n = inteiro(codigo);
        m_tela.definirTexto(CaixaCodigo, n ? Funcoes_Genericas::zerosEsquerda(*n, 14) : codigo);
    }

    // The list is read by its indexed code: the row found becomes the list's current row (and
    // the server product cursor's, ON-LINE); a code not found leaves the list where it was.
    // A failed read shows the database box and sells nothing; the sale stays on screen.
    const auto procurado = inteiro(codigo);
    const ProdutosVenda::Resultado achado =
        procurado ? f.produtosVenda.localizar(lista, *procurado, lista.fonte().ehServidor() ? &f.Ado_produtoRede : nullptr)
                  : ProdutosVenda::Resultado::NaoAchou;
    if (achado == ProdutosVenda::Resultado::NaoAchou) {
        const ProdutosVenda::Resultado algum = f.produtosVenda.temProdutos(lista);
        if (algum == ProdutosVenda::Resultado::NaoAchou)
            caixaCritica(QStringLiteral("Produto não cadastrado!"));
        else if (algum == ProdutosVenda::Resultado::Achou)
            caixaSimples(QStringLiteral("Produto Não Encontrado."));
        else
            Funcoes_Genericas::MostraErroBD(m_ctx, f.produtosVenda.erro());
        g.PrecoItemPrevenda.clear();
        return false;
    }
    if (achado == ProdutosVenda::Resultado::Falhou) {
        Funcoes_Genericas::MostraErroBD(m_ctx, f.produtosVenda.erro());
        g.PrecoItemPrevenda.clear();
        return false;
    }

    const bool precoPrevenda = g.FaturandoPrevenda != 0 && !g.PrecoItemPrevenda.isEmpty();
    const QString coluna = TipoPreco == QLatin1String("atacado") ? QStringLiteral("Preco_Atacado") : QStringLiteral("preco");
    const std::optional<Dinheiro> precoLista = Dinheiro::deVariant(lista.campo(coluna));
    // A row without the price it would be sold at is no product to sell: as a code not found.
    if (!precoPrevenda && !precoLista) {
        caixaSimples(QStringLiteral("Produto Não Encontrado."));
        g.PrecoItemPrevenda.clear();
        return false;
    }

    // A row without a description, tax code or unit cannot be sold (the item road would stop on
    // it without a word): the cashier is told what the registration lacks.
    QStringList faltam;
    if (lista.texto(QStringLiteral("abreviacao")).trimmed().isEmpty())
        faltam << QStringLiteral("Descrição");
    if (lista.texto(QStringLiteral("st")).trimmed().isEmpty())
        faltam << QStringLiteral("Situação Tributária");
    if (lista.texto(QStringLiteral("UN")).trimmed().isEmpty())
        faltam << QStringLiteral("Unidade");
    // The note's fiscal columns are checked at the scan too, not when the sale is paid and its
    // note cannot be made; they are among the scan's columns.
    if (g.TecnologiaECF == QLatin1String("NFC-e")) {
        const std::pair<const char*, const char*> fiscais[] = {
            {"Cod_NCM", "NCM (Cod_NCM)"},       {"CFOP_ECF", "CFOP de venda (CFOP_ECF)"},
            {"Origem", "Origem"},               {"CST", "CST/CSOSN do ICMS (CST)"},
            {"CST_PIS", "CST do PIS (CST_PIS)"}, {"CST_Cofins", "CST da COFINS (CST_Cofins)"}};
        for (const auto& [fiscal, nome] : fiscais)
            if (lista.texto(QString::fromLatin1(fiscal)).trimmed().isEmpty())
                faltam << QString::fromUtf8(nome);
    }
    if (!faltam.isEmpty()) {
        caixaCritica(QStringLiteral("Cadastro do Produto Incompleto!\r\nFalta: ") + faltam.join(QStringLiteral(", ")));
        g.PrecoItemPrevenda.clear();
        return false;
    }
    // The ICMS code of the regime's table, as the editor asks it: a CSOSN under the Simples
    // Nacional (CRT 1, 4 for the MEI), a CST under the others. The note of any other is refused.
    if (const int crt = g.CodigoRegimeTributario; g.TecnologiaECF == QLatin1String("NFC-e") && crt >= 1 && crt <= 4) {
        const bool simples = crt == 1 || crt == 4;
        const QString cst = lista.texto(QStringLiteral("CST")).trimmed();
        if (cst.size() != (simples ? 3 : 2) || !digitosInteiro(cst)) {
            caixaCritica(QStringLiteral("Regime tributário do emitente (CRT %1) não combina com a situação tributária %2 "
                                        "do produto %3.\r\n")
                             .arg(crt)
                             .arg(cst, lista.texto(QStringLiteral("codigo")).trimmed()) +
                         (simples ? QStringLiteral("O cadastro do produto pede o CSOSN (3 dígitos, Simples Nacional).")
                                  : QStringLiteral("O cadastro do produto pede o CST do ICMS (2 dígitos).")));
            g.PrecoItemPrevenda.clear();
            return false;
        }
    }

    m_tela.definirTexto(QStringLiteral("txtDescricao"), lista.texto(QStringLiteral("abreviacao")));
    m_tela.definirTexto(QStringLiteral("txtDEP"), lista.texto(QStringLiteral("dep")));

    if (precoPrevenda) {
        m_tela.definirTexto(QStringLiteral("txtPrUnitario"), g.PrecoItemPrevenda);
    } else {
        m_tela.definirTexto(QStringLiteral("txtPrUnitario"), textoBrasil(*precoLista, false));
        TipoPreco.clear();
    }
    const Dinheiro unitario = dinheiroBrasil(m_tela.texto(QStringLiteral("txtPrUnitario"))).value_or(Dinheiro());

    m_tela.definirTexto(QStringLiteral("txtST"), lista.texto(QStringLiteral("st")));
    m_tela.definirTexto(QStringLiteral("Txt_UN"), lista.texto(QStringLiteral("UN")));
    g.UnidadeProduto = lista.texto(QStringLiteral("UN")).leftJustified(2, u' ', true);
    g.CodigoSituacaoTributaria = m_tela.texto(QStringLiteral("txtST"));

    // The fuel flag of the row found, whichever list the screen searches.
    if (lista.campo(QStringLiteral("Tipo")).toInt() == 1 && !precoPrevenda) {
        ValorPosto janela(m_ctx, m_tela);
        janela.Form_Load();
        if (janelas.frmValorPosto)
            janelas.frmValorPosto(janela);
        else
            janela.Cmd_Sair_Click();
        if (m_tela.texto(CaixaCodigo).isEmpty())
            return false;
    }

    if (etiqueta) {
        qint64 milesimos = valorEtiqueta; // the value in grams is the weight in thousandths of a kilo
        if (g.TipoEtiquetaBalanca == 1) {
            // A price label: the quantity is the label's total over the unit price.
            if (unitario.emCentavos() <= 0) {
                caixaCritica(QStringLiteral("Favor informar Preço Unitário de Produto!"));
                g.PrecoItemPrevenda.clear();
                return false;
            }
            const qint64 dezMilesimos = divide(valorEtiqueta, unitario.emCentavos(), 4);
            milesimos = divide(dezMilesimos, 10, 0);
        }
        m_tela.definirTexto(CaixaQuantidade, textoDecimalBrasil(milesimos, 3, false));
    }

    g.PrecoItemPrevenda.clear();
    if (m_tela.focar && m_tela.visivel())
        m_tela.focar(CaixaCodigo);
    return true;
}

// ---- registration ----

QString ItemVenda::RegistraItem() {
    EstadoGlobal& g = *m_ctx.g;
    (void)Comandos_Impressora::VerificaImpressora(m_ctx);

    auto focar = [this](const QString& nome) {
        if (m_tela.focar && m_tela.visivel())
            m_tela.focar(nome);
    };
    const QString codigo = m_tela.texto(CaixaCodigo);
    if (codigo.isEmpty()) {
        focar(CaixaCodigo);
        caixaCritica(QStringLiteral("Entre com o Código do Produto"));
        return {};
    }
    const QString descricao = m_tela.texto(QStringLiteral("txtDescricao"));
    if (descricao.isEmpty()) {
        focar(QStringLiteral("txtDescricao"));
        return QStringLiteral("Entre com uma descrição");
    }
    // Zero in any written form is refused, and so is a quantity that is no number.
    const QString qtdTexto = m_tela.texto(CaixaQuantidade);
    const auto quantidade = lerDecimalBrasil(qtdTexto);
    if (quantidade && quantidade->zero() && g.FaturandoPrevenda == 0) {
        focar(CaixaQuantidade);
        const QString t = QStringLiteral("Quantidade não pode ser igual a Zero...");
        caixaCritica(t);
        return t;
    }
    if (!quantidade || quantidade->sinal() < 0) {
        focar(CaixaQuantidade);
        const QString t = QStringLiteral("Quantidade deve ser um número");
        caixaCritica(t);
        return t;
    }

    // Amounts no device or box holds whole are refused before the device is asked: no receipt
    // is opened for them, and the next item starts from one unit.
    const QString preco = m_tela.texto(QStringLiteral("txtPrUnitario"));
    const QString fora = CaixasVenda::ItemForaDosLimites(*quantidade, lerDecimalBrasil(preco).value_or(Decimal()),
                                                         g.SubTotalCupom);
    if (!fora.isEmpty()) {
        m_tela.definirTexto(CaixaQuantidade, QStringLiteral("1,000"));
        focar(CaixaCodigo);
        caixaCritica(fora);
        return fora;
    }

    // The item writer reads every column of the product from the list's current row.
    if (m_ctx.form2) {
        CursoresForm2& f = *m_ctx.form2;
        const ProdutosVenda::Resultado linha =
            f.produtosVenda.completar(f.BD, f.BD.fonte().ehServidor() ? &f.Ado_produtoRede : nullptr);
        if (linha == ProdutosVenda::Resultado::Falhou) {
            Funcoes_Genericas::MostraErroBD(m_ctx, f.produtosVenda.erro());
            return QStringLiteral("Erro");
        }
        if (linha == ProdutosVenda::Resultado::NaoAchou) {
            // Gone from the list since it was scanned.
            const QString t = QStringLiteral("Produto Não Encontrado.");
            caixaSimples(t);
            return t;
        }
    }

    const QString total = m_tela.texto(QStringLiteral("txtTotal"));
    const QString st = m_tela.texto(QStringLiteral("txtST"));
    // An item the receipt would not show (a zero quantity of an order being billed, a zero
    // price) is refused before the device or the file takes it.
    if (dinheiroBrasil(total).value_or(Dinheiro()).zero()) {
        focar(CaixaQuantidade);
        const QString t = QStringLiteral("Valor da Operação é igual a Zero");
        m_ctx.msg->mostrar({g.TituloSistema, t, Icone::Nenhum, Botoes::Ok, 1});
        return t;
    }
    const QString resposta = vendeItem(codigo, descricao, qtdTexto, preco, total, st);
    if (resposta != QLatin1String("OK"))
        return resposta;

    const qint64 precoMil = lerDecimalBrasil(preco).value_or(Decimal()).arredondado(3);
    const Dinheiro valorItem = dinheiroBrasil(total).value_or(Dinheiro());
    CupomTela::ItemCodificado item;
    const auto numeroCodigo = inteiro(codigo);
    item.codigo = numeroCodigo ? Funcoes_Genericas::zerosEsquerda(*numeroCodigo, 14) : codigo.rightJustified(14, u'0');
    item.descricao = descricao.leftJustified(30, u' ', true);
    item.unidade = m_tela.texto(QStringLiteral("Txt_UN"));
    item.quantidade = Funcoes_Genericas::zerosEsquerda(quantidade->arredondado(3), 7);
    item.preco = Funcoes_Genericas::zerosEsquerda(precoMil, 9);
    item.total = Funcoes_Genericas::zerosEsquerda(valorItem.emCentavos() * 10, 12);
    item.tributo = st.trimmed().rightJustified(2, u'0');
    item.decimais = QStringLiteral("0");
    m_tela.AdicionaItemCupomTela(item);

    g.ValorUltimoItem = valorItem;
    m_tela.definirTexto(QStringLiteral("txtSubTotal"), textoBrasil(g.SubTotalCupom, false));
    return QStringLiteral("OK");
}

// An NFC-e receipt opens with its first item and no device in between: the receipt row and the
// item's rows are committed at once, one sync of the local file where two would double the
// wait of the first item. The item writer keeps its rows as a part of its own, so an item that
// fails leaves the receipt row written, as when the row is committed alone; a commit that fails
// leaves the receipt unopened, as a receipt row that could not be written does.
QString ItemVenda::vendeItem(const QString& codigo, const QString& descricao, const QString& quantidade,
                             const QString& preco, const QString& total, const QString& st) {
    EstadoGlobal& g = *m_ctx.g;
    auto vende = [&] { return VendeItem(m_ctx, codigo, descricao, quantidade, preco, total, st, QStringLiteral("0")); };
    if (g.CupomAberto || g.TecnologiaECF != QLatin1String("NFC-e") || !m_ctx.vendaItem)
        return vende();
    QSqlDatabase db = GravacaoVenda::bancoLocal(m_ctx);
    if (!db.isOpen())
        return vende(); // the writers say why
    const int iniciado = g.CupomIniciado;
    const QVariant cupom = g.CodigoCupom;
    const QString item = g.NumeroItem, situacao = g.CodigoSituacaoTributaria;
    const Dinheiro subTotal = g.SubTotalCupom;
    Transacao abertura(db);
    const QString resposta = vende();
    if (!g.CupomAberto) {
        abertura.rollback();
        return resposta;
    }
    if (abertura.commit())
        return resposta;
    g.CupomAberto = false;
    g.CupomIniciado = iniciado;
    g.CodigoCupom = cupom;
    g.NumeroItem = item;
    g.SubTotalCupom = subTotal;
    g.CodigoSituacaoTributaria = situacao;
    const QString mensagem = QStringLiteral("Erro ao Gravar Cupom Fiscal!");
    GravacaoVenda::falha(m_ctx, mensagem, Banco::erroDe(db.lastError()));
    return mensagem;
}

// ---- stock ----

void ItemVenda::pausa(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        Funcoes_Genericas::DeixaEventos();
        QThread::msleep(static_cast<unsigned long>(qBound(qint64(1), ms - t.elapsed(), qint64(20))));
    }
}

bool ItemVenda::VerificaEstoqueProduto() {
    const auto codigo = inteiro(m_tela.texto(CaixaCodigo));
    // The product's own stock, the one every sale, purchase and invoice moves: the server's
    // product master in network mode, the terminal's file stand-alone.
    Cursor local(QStringLiteral("EstoqueLocal"));
    Cursor* estoque = &local;
    if (m_ctx.g->ModoRede) {
        estoque = m_ctx.form2 ? &m_ctx.form2->Ado_Atualiza : nullptr;
        if (!estoque || !estoque->fonte().ehServidor()) {
            Funcoes_Genericas::GravaLog(m_ctx, QStringLiteral("Estoque não verificado (sem servidor): produto ") +
                                                   m_tela.texto(CaixaCodigo).trimmed());
            return true;
        }
    } else {
        local.apontar(Funcoes_Genericas::FonteLocal(m_ctx));
    }
    bool disponivel = false;
    if (codigo) {
        if (!estoque->abrir(QStringLiteral("SELECT QD FROM PRODUTOS WHERE CODIGO = :codigo"),
                            {{QStringLiteral(":codigo"), *codigo}})) {
            Funcoes_Genericas::GravaLog(m_ctx, QStringLiteral("Estoque não verificado (") + estoque->erro().descricao +
                                                   QStringLiteral("): produto ") + QString::number(*codigo));
            return true;
        }
        estoque->primeiro();
        if (!estoque->eof()) {
            const auto qd = Decimal::deVariant(estoque->campo(QStringLiteral("QD")));
            disponivel = qd && qd->sinal() > 0;
        }
    }
    if (disponivel)
        return true;

    m_tela.AguardeOn(QStringLiteral("Produto indisponível para venda"));
    pausa(pausaEstoqueMs);
    m_tela.definirTexto(QStringLiteral("txtDescricao"), QString());
    m_tela.definirTexto(QStringLiteral("txtPrUnitario"), QStringLiteral("0,00"));
    m_tela.definirTexto(QStringLiteral("txtTotal"), QStringLiteral("0,00"));
    m_tela.AguardeOff();
    m_tela.definirTexto(QStringLiteral("txtAguarde"), QStringLiteral("Aguarde..."));
    return false;
}

} // namespace lumivo
