-- English captions of the partner card (keys lower-cased and trimmed).
INSERT INTO den_frm_lang (lang, den, den_lang) VALUES
    ('EN', 'fiscalitate',          'Taxation'),
    ('EN', '*tip partener',        '*Partner kind'),
    ('EN', 'furnizor',             'Supplier'),
    ('EN', 'client',               'Customer'),
    ('EN', 'adresa noua',          'New address'),
    ('EN', 'puncte de lucru',      'Work points'),
    ('EN', 'conturi bancare',      'Bank accounts'),
    ('EN', 'persoane de contact',  'Contact persons'),
    ('EN', 'detaliu/adaugare',     'Detail/Add')
ON CONFLICT DO NOTHING;
