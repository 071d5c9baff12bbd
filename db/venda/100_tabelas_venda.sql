-- Sale tables, declared once for both databases: db/local and db/server link this file, and each
-- engine's own script after it holds what differs (the server's key numbering and its extra
-- columns). The writers add rows right after the fiscal device accepted a step; every amount is
-- exact (NUMERIC with the value's scale) and every date a real date.

-- One row per fiscal receipt or NFC-e. Status 0 valid, 1 cancelled.
CREATE TABLE Tb_Cupom (
    Cod_Cupom INTEGER PRIMARY KEY,
    S_Fiscal VARCHAR(21),
    CX VARCHAR(10),
    COO VARCHAR(10),
    Data DATE,
    Status SMALLINT DEFAULT 0,
    Desconto_ST NUMERIC(15,2),
    CCF BIGINT,
    SubTotal NUMERIC(15,2),
    Tp_Desc VARCHAR(1),
    Acre_SubTotal NUMERIC(15,2),
    Tp_Acre VARCHAR(1),
    Valor_Liquido NUMERIC(18,6),
    ID_Mov VARCHAR(1),
    Nome VARCHAR(255),
    Doc VARCHAR(20),
    Hora VARCHAR(8),
    MF VARCHAR(5),
    Modelo VARCHAR(40),
    Usuario VARCHAR(2),
    Valor_Desconto NUMERIC(15,2),
    Valor_Acrescimo NUMERIC(15,2),
    CFOP_Descricao VARCHAR(60),
    Base_Calculo_ICMS NUMERIC(15,2),
    Valor_ICMS NUMERIC(15,2),
    Base_Calculo_ICMS_ST NUMERIC(15,2),
    Valor_ICMS_ST NUMERIC(15,2),
    Valor_IPI NUMERIC(15,2),
    Valor_PIS NUMERIC(15,2),
    Valor_Cofins NUMERIC(15,2),
    Valor_Total_Tributos NUMERIC(15,2),
    Valor_Total_NFCe NUMERIC(15,2),
    ID_Operacao SMALLINT,
    Tipo_Emissao SMALLINT,
    Valor_Frete NUMERIC(15,2),
    Valor_Seguro NUMERIC(15,2),
    Valor_II NUMERIC(15,2),
    Valor_Outras_Despesas NUMERIC(15,2),
    ID_Frete SMALLINT,
    ID_Pagamento SMALLINT,
    CST_PIS VARCHAR(255),
    CST_Cofins VARCHAR(255),
    ID_Pedido DOUBLE PRECISION,
    Op_Caixa VARCHAR(255),
    Vendedor VARCHAR(255),
    Chave_NFCe VARCHAR(44),
    Ocorrencia VARCHAR(255),
    Recibo VARCHAR(20),
    Protocolo VARCHAR(20),
    Data_Entrega_NFCe VARCHAR(30),
    Protocolo_Cancelamento VARCHAR(20),
    Data_Cancelamento VARCHAR(30),
    Mod_Emissao SMALLINT,
    Email_Danfe VARCHAR(255)
);

-- One row per sold item. The first ten columns stand in this order: code reads them by position.
CREATE TABLE Tb_ItemXCupom (
    Código INTEGER PRIMARY KEY,
    Cod_Cupom INTEGER,
    S_Fiscal VARCHAR(21),
    Cod_Produto BIGINT,
    QD NUMERIC(15,3),
    Valor_Venda NUMERIC(15,3),
    Desconto_Item NUMERIC(15,2),
    Id_Item INTEGER,
    Status SMALLINT DEFAULT 0,
    ST VARCHAR(4),
    Descricao VARCHAR(80),
    UN VARCHAR(6),
    Acres_Item NUMERIC(15,2),
    Valor_Liquido NUMERIC(18,6),
    IAT VARCHAR(1),
    IPPT VARCHAR(1),
    Tp_ST VARCHAR(5),
    Data DATE,
    MF VARCHAR(5),
    Modelo VARCHAR(40),
    Usuario VARCHAR(2),
    CCF BIGINT,
    Cod_NCM VARCHAR(8),
    CFOP_ECF VARCHAR(4),
    Origem VARCHAR(1),
    CST VARCHAR(3),
    BC_ICMS NUMERIC(15,4),
    Aliquota_ICMS NUMERIC(15,4),
    Valor_BC_ICMS NUMERIC(15,2),
    Valor_ICMS NUMERIC(15,2),
    BC_ICMS_ST NUMERIC(15,4),
    Aliquota_ICMS_ST NUMERIC(15,4),
    Valor_BC_ICMS_ST NUMERIC(15,2),
    Valor_ICMS_ST NUMERIC(15,2),
    CST_IPI VARCHAR(2),
    BC_IPI NUMERIC(15,4),
    Aliquota_IPI NUMERIC(15,4),
    Valor_BC_IPI NUMERIC(15,2),
    Valor_IPI NUMERIC(15,2),
    CST_PIS VARCHAR(2),
    BC_PIS NUMERIC(15,4),
    Aliquota_PIS NUMERIC(15,4),
    Valor_BC_PIS NUMERIC(15,2),
    Valor_PIS NUMERIC(15,2),
    CST_Cofins VARCHAR(2),
    BC_Cofins NUMERIC(15,4),
    Aliquota_Cofins NUMERIC(15,4),
    Valor_BC_Cofins NUMERIC(15,2),
    Valor_Cofins NUMERIC(15,2),
    Valor_II NUMERIC(15,2),
    Codigo_CEST VARCHAR(7),
    Codigo_ANP VARCHAR(9),
    DEP INTEGER,
    bMov SMALLINT,
    Estoque_Baixado NUMERIC(15,3),
    cBenef VARCHAR(255)
);
CREATE INDEX IX_ItemXCupom_Cupom ON Tb_ItemXCupom (Cod_Cupom);
CREATE INDEX IX_ItemXCupom_CCF ON Tb_ItemXCupom (S_Fiscal, CCF);

-- One row per payment of a receipt. COO is a number here (text in Tb_Cupom).
CREATE TABLE Tb_FinalizadoraXCupom (
    ID INTEGER PRIMARY KEY,
    S_Fiscal VARCHAR(21),
    COO INTEGER,
    CCF BIGINT,
    Finalizadora VARCHAR(50),
    Valor NUMERIC(15,2),
    Data DATE,
    Modelo VARCHAR(40),
    MF VARCHAR(5),
    Usuario VARCHAR(2),
    ID_Estorno SMALLINT DEFAULT 0,
    Valor_Estorno NUMERIC(15,2)
);

-- The day's sales per product, tax code and device; Val_Liq is price times quantity unrounded.
CREATE TABLE Tb_60D (
    ID INTEGER PRIMARY KEY,
    Data_Mov DATE,
    Cod_Prod BIGINT,
    QD NUMERIC(15,3),
    Val_Liq NUMERIC(18,6),
    ST VARCHAR(4),
    Serie_IF VARCHAR(21)
);

-- Quantities sold and not yet taken out of the server stock, one row per product.
CREATE TABLE Movimento (
    CODIGO BIGINT NOT NULL PRIMARY KEY,
    QD NUMERIC(15,3)
);

-- Cancellations of the last receipt made while the server did not answer.
CREATE TABLE Tb_Cancela_CF (
    S_Fiscal VARCHAR(21),
    COO VARCHAR(10),
    CCF BIGINT
);

-- One row per non-fiscal document; in NFC-e mode also the cash floats and withdrawals.
-- N_Usuario holds the NFC-e series in NFC-e mode, hence three characters.
CREATE TABLE Tb_NFiscal (
    ID INTEGER PRIMARY KEY,
    N_Fiscal VARCHAR(21),
    MF_Adicional VARCHAR(5),
    Modelo_IF VARCHAR(40),
    N_Usuario VARCHAR(3),
    COO VARCHAR(10),
    GNF INTEGER,
    GRG INTEGER,
    CDC INTEGER,
    Denominacao VARCHAR(2),
    Data_Fim DATE,
    Hora_Fim VARCHAR(8),
    Descricao VARCHAR(14),
    Finalidade VARCHAR(100),
    Valor NUMERIC(15,2),
    Z INTEGER
);

-- Product columns the item row copies, and the wholesale and fuel columns of the sale.
ALTER TABLE PRODUTOS ADD COLUMN CFOP_ECF VARCHAR(4);
ALTER TABLE PRODUTOS ADD COLUMN Origem VARCHAR(1);
ALTER TABLE PRODUTOS ADD COLUMN BC_ICMS NUMERIC(15,4);
ALTER TABLE PRODUTOS ADD COLUMN Aliquota_ICMS NUMERIC(15,4);
ALTER TABLE PRODUTOS ADD COLUMN BC_ICMS_ST NUMERIC(15,4);
ALTER TABLE PRODUTOS ADD COLUMN Aliquota_ICMS_ST NUMERIC(15,4);
ALTER TABLE PRODUTOS ADD COLUMN CST_IPI VARCHAR(2);
ALTER TABLE PRODUTOS ADD COLUMN BC_IPI NUMERIC(15,4);
ALTER TABLE PRODUTOS ADD COLUMN Aliquota_IPI NUMERIC(15,4);
ALTER TABLE PRODUTOS ADD COLUMN CST_PIS VARCHAR(2);
ALTER TABLE PRODUTOS ADD COLUMN BC_PIS NUMERIC(15,4);
ALTER TABLE PRODUTOS ADD COLUMN Aliquota_PIS NUMERIC(15,4);
ALTER TABLE PRODUTOS ADD COLUMN CST_Cofins VARCHAR(2);
ALTER TABLE PRODUTOS ADD COLUMN BC_Cofins NUMERIC(15,4);
ALTER TABLE PRODUTOS ADD COLUMN Aliquota_Cofins NUMERIC(15,4);
ALTER TABLE PRODUTOS ADD COLUMN Codigo_CEST VARCHAR(7);
ALTER TABLE PRODUTOS ADD COLUMN Codigo_ANP VARCHAR(9);
ALTER TABLE PRODUTOS ADD COLUMN cBenef VARCHAR(10);
ALTER TABLE PRODUTOS ADD COLUMN Tipo SMALLINT DEFAULT 0;
ALTER TABLE PRODUTOS ADD COLUMN PDV_Atacado SMALLINT DEFAULT 0;
ALTER TABLE PRODUTOS ADD COLUMN QD_Atacado NUMERIC(15,3) DEFAULT 0;
