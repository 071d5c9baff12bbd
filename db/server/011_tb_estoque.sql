-- Server stock per product, which sales and pre-sale orders write off; the on-line product
-- search lists only the products that have a row here.
CREATE TABLE Tb_Estoque (
    Codigo BIGINT NOT NULL PRIMARY KEY,
    QD NUMERIC(15,3),
    Dt_Venda DATE
);

-- PostgreSQL finds the start of a description through LIKE only over a pattern index.
CREATE INDEX IX_Produtos_Descricao_Inicio ON PRODUTOS ((COALESCE(DESCRICAO, '')) varchar_pattern_ops);
