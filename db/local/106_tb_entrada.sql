-- Purchase and outgoing invoices entered at the terminal (Frm_Entrada and its item window).
-- They live in the purchase window's file: if.db of the program folder stand-alone, if.db of the
-- data folder (PathDados) in network mode; both files are made from this folder's scripts.
-- Readers: the invoice window itself, the stock extract, the invoice summary and check queries,
-- the monthly movement, the Sintegra records 50, 54 and 75 and the period-sales files.
--
-- An invoice is keyed by NF + CNPJ (the supplier's 14 digits, no punctuation); the key is not
-- unique in the table, as the window finds rows by both columns and reports a second header.
-- Money is NUMERIC with two decimals; dates are real dates.

-- One header per invoice.
--   ID_Entrada    row key (the window deletes one header of a duplicated pair by it)
--   NF            invoice number (up to 9 digits)
--   CNPJ          supplier CNPJ, digits only
--   IE            supplier state registration, trimmed
--   Data          emission date
--   Data_Entrada  entry (or exit) date of the goods; Null in older rows
--   UF            supplier's state letters
--   CFOP          CFOP as typed, up to 4 digits
--   Modelo        "1" or "NF-e"
--   Serie         "1" to "20" or "D-1"; Null in older rows
--   Tipo          "ENTRADA", "SAÍDA" or "SAÍDA COM CUPOM FISCAL": the direction of the items'
--                 stock effect (ENTRADA adds, SAÍDA takes out, the third leaves stock alone)
--   Status        "NORMAL" or "CANCELADA"; a cancelled invoice no longer moves stock
--   Ind_Pgto      "À VISTA", "À PRAZO" or "SEM PGTO"
--   Ind_Frete     "TERCEIROS", "EMITENTE", "DESTINATARIO" or "SEM FRETE"
--   Emitente      "PROPRIO" when the supplier is the shop itself, else "TERCEIROS"
--   Valor_NF      invoice total; b_Calculo ICMS base; V_ICMS ICMS value; IF ICMS-ST value;
--   Frete, Desconto, IPI, b_CalculoIF (ICMS-ST base), Outras_Desp and Valor_Seguro (Null in
--                 older rows) as on the invoice
--   Validada      1 until the closing found the header equal to the sums of its items, then 0
CREATE TABLE Tb_Entrada (
    ID_Entrada INTEGER PRIMARY KEY,
    NF BIGINT NOT NULL,
    CNPJ VARCHAR(14) NOT NULL,
    IE VARCHAR(14),
    Data DATE,
    Data_Entrada DATE,
    UF VARCHAR(2),
    CFOP VARCHAR(4),
    Modelo VARCHAR(4),
    Serie VARCHAR(3),
    Tipo VARCHAR(22),
    Status VARCHAR(9),
    Ind_Pgto VARCHAR(8),
    Ind_Frete VARCHAR(12),
    Emitente VARCHAR(9),
    Valor_NF NUMERIC(15,2),
    b_Calculo NUMERIC(15,2),
    V_ICMS NUMERIC(15,2),
    IF NUMERIC(15,2),
    Frete NUMERIC(15,2),
    Desconto NUMERIC(15,2),
    IPI NUMERIC(15,2),
    b_CalculoIF NUMERIC(15,2),
    Outras_Desp NUMERIC(15,2),
    Valor_Seguro NUMERIC(15,2),
    Validada SMALLINT
);
CREATE INDEX IX_Entrada_NF ON Tb_Entrada (NF, CNPJ);

-- One row per item of an invoice, written by the item window with the product's stock effect.
--   ID_Item         row key (an item is deleted by it: one invoice may list a product twice)
--   NF, CNPJ        the invoice (Tb_Entrada's key)
--   Data            the invoice's emission date
--   N_Item          item number within the invoice
--   Codigo          product code, as PRODUTOS.CODIGO (compare and bind as a number)
--   Descricao       product description
--   QD_Item_NF      quantity as on the invoice (purchase units)
--   Vlr_Item_NF     unit value as on the invoice, 6 decimals
--   Valor_Total     item total
--   ST_Compra       ICMS rate of the purchase, %
--   Preco_Venda     the product's sale price
--   Est_Ant         the product's stock when the item was looked up
--   Tipo            1 for an "ENTRADA" invoice, Null for the outgoing types
--   Cod_Forn        the supplier's code of the product
--   CFOP, CST       as typed (up to 4 and 3 characters)
--   B_Calc_ICMS, Valor_ICMS                ICMS base and value
--   ST_IPI, Valor_IPI                      IPI rate (%) and value
--   QD              quantity in stock units (QD_Item_NF x package quantity), 6 decimals: what
--                   the item moved in PRODUTOS.QD
--   B_Calc_ICMS_ST, Valor_ICMS_ST, ST_ICMS_ST   ICMS-ST base, value and rate (%)
--   ST_Desconto, VL_Desconto               discount (%) and value
--   UN_Entrada      purchase unit
--   Valor_Unit      cost per stock unit, 3 decimals
--   Indice_BC       ICMS base index (% of the total), filled by the invoice check query
CREATE TABLE Tb_EntradaXItem (
    ID_Item INTEGER PRIMARY KEY,
    NF BIGINT NOT NULL,
    CNPJ VARCHAR(14) NOT NULL,
    Data DATE,
    N_Item INTEGER,
    Codigo BIGINT,
    Descricao VARCHAR(255),
    QD_Item_NF NUMERIC(15,4),
    Vlr_Item_NF NUMERIC(15,6),
    Valor_Total NUMERIC(15,2),
    ST_Compra NUMERIC(15,2),
    Preco_Venda NUMERIC(15,2),
    Est_Ant NUMERIC(15,3),
    Tipo SMALLINT,
    Cod_Forn VARCHAR(14),
    CFOP VARCHAR(4),
    CST VARCHAR(3),
    B_Calc_ICMS NUMERIC(15,2),
    Valor_ICMS NUMERIC(15,2),
    ST_IPI NUMERIC(15,2),
    Valor_IPI NUMERIC(15,2),
    QD NUMERIC(18,6),
    B_Calc_ICMS_ST NUMERIC(15,2),
    Valor_ICMS_ST NUMERIC(15,2),
    ST_ICMS_ST NUMERIC(15,2),
    ST_Desconto NUMERIC(15,2),
    VL_Desconto NUMERIC(15,2),
    UN_Entrada VARCHAR(6),
    Valor_Unit NUMERIC(15,3),
    Indice_BC NUMERIC
);
CREATE INDEX IX_EntradaXItem_NF ON Tb_EntradaXItem (NF, CNPJ);
CREATE INDEX IX_EntradaXItem_Codigo ON Tb_EntradaXItem (Codigo, Data);
