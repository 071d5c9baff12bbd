-- The product register, declared once for both databases: the local file if.db (products
-- registered on a stand-alone terminal) and the shop's server (the product master). SQLite takes
-- PostgreSQL's column types. One statement per ';' at a line end; names are the system's own.
-- The program's own schema upgrades, and the sale columns of db/venda/, run on top of this script.
--
-- Money is NUMERIC with two decimals, quantities with three (the stock) or five (the package
-- quantity), so that what is stored is what the program computed with exact arithmetic.

CREATE TABLE PRODUTOS (
    CODIGO BIGINT NOT NULL PRIMARY KEY,
    DESCRICAO VARCHAR(255),
    ABREVIACAO VARCHAR(30),
    ST VARCHAR(2),
    Situacao_Tributaria VARCHAR(10),
    DEP INTEGER,
    PRECO NUMERIC(15,2),
    Preco_Atacado NUMERIC(15,2),
    QD NUMERIC(15,3),
    UN VARCHAR(6),
    IAT VARCHAR(1),
    IPPT VARCHAR(1),
    Tp_ST VARCHAR(5),
    Tipo_Prod VARCHAR(60),
    Cod_NCM VARCHAR(8),
    Cod_EX VARCHAR(4),
    Cod_LST VARCHAR(3),
    Cod_Genero VARCHAR(2),
    CODIGO_FORN VARCHAR(14),
    CST VARCHAR(3),
    CFOP_ENTRADA VARCHAR(4),
    UN_ENTRADA VARCHAR(6),
    QD_EMBALAGEM NUMERIC(15,5),
    Custo_Unitario NUMERIC(15,2),
    Valor_Compra NUMERIC(15,2),
    estoque_ideal NUMERIC(15,2),
    Referencia VARCHAR(60)
);

-- The product search reads the list in pages ordered by description and code (a product
-- without a description sorts as an empty one), and finds a description by its start.
CREATE INDEX IX_Produtos_Descricao ON PRODUTOS ((COALESCE(DESCRICAO, '')), CODIGO);
